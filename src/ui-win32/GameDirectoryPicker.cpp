/*
 * Opens the shell folder browser again and again until the user cancels or picks a folder that
 * passes both the encoding check and GameDirectoryProblem. Each rejected pick shows its problem in
 * a warning box before the browser reopens. A scope guard releases COM on every return.
 */
#include "ui-win32/GameDirectoryPicker.h"

#include "ui-win32/Text.h"  // windows.h first

#include <objbase.h>
#include <shlobj.h>

#include "launch/ClientDetection.h"
#include "platform/ProgramTexts.h"
#include "platform/RememberedGameDirectory.h"

namespace ostv::win32 {

std::optional<std::string> PickGameDirectory()
{
    // Only a successful CoInitializeEx is balanced by CoUninitialize; a failed call leaves COM as
    // it was.
    const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    struct ComEnd {
        bool on;
        ~ComEnd()
        {
            if (on)
                CoUninitialize();
        }
    } comEnd{com};

    const std::wstring caption = Widen(ChooseGameDirectoryCaption());
    const std::wstring title = Widen(kApplicationTitle);
    for (;;) {
        BROWSEINFOW info{};
        info.lpszTitle = caption.c_str();
        info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
        PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
        if (!chosen)
            return std::nullopt;
        wchar_t path[MAX_PATH] = L"";
        const bool got = SHGetPathFromIDListW(chosen, path);
        CoTaskMemFree(chosen);
        // A pick with no file-system path reopens the browser without a message.
        if (!got)
            continue;
        std::string problem;
        if (!Encodable(path))
            problem = Tr(ProgramText::GameFolderNotWindows1252, {{"folder", Narrow(path)}});
        else
            problem = GameDirectoryProblem(Narrow(path));
        if (problem.empty())
            return Narrow(path);
        MessageBoxW(nullptr, Widen(problem).c_str(), title.c_str(), MB_OK | MB_ICONWARNING);
    }
}

}  // namespace ostv::win32
