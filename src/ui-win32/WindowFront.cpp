/*
 * Runs the Win32 front end from start to exit code. It loads the language pack, optionally asks
 * the user for the game directory, and creates the application window. It then builds the
 * Application with system services whose pump handles waiting messages, creates the Windows
 * composition, shows the main window and runs the message loop. A failure at any stage shows an
 * error box and returns 1, while cancelling the directory choice returns 0.
 */
#include "app/WindowFront.h"

#include "ui-win32/Form.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/Application.h"
#include "langpack/LangPack.h"
#include "launch/ClientDetection.h"
#include "platform/ApplicationWindow.h"
#include "platform/Paths.h"
#include "platform/RememberedGameDirectory.h"
#include "ui-win32/GameDirectoryPicker.h"
#include "ui-win32/Windows.h"

namespace ostv {

using namespace win32;

int RunWindowFront(int&, char**, const WindowStart& start)
{
    // Without the language pack there is nothing to say to the user in their language.
    std::unique_ptr<LangPack> texts;
    try {
        texts = LangPack::Load(start.langPack);
    } catch (const std::exception& e) {
        // Only a language-pack failure is also written to stderr, passed through ErrorBoxText.
        std::fprintf(stderr, "ostrevan: %s\n", ErrorBoxText(e.what()).c_str());
        ShowErrorBox(nullptr, e.what());
        return 1;
    }

    GameDirectory gameDir = start.gameDir;
    if (start.chooseGameDir) {
        try {
            const std::optional<std::string> chosen = EnterChosenGameDirectory([] { return PickGameDirectory(); });
            // An empty result means the user cancelled the choice, so the program ends with 0
            // without starting.
            if (!chosen)
                return 0;
            gameDir = GameDirectory(*chosen);
        } catch (const std::exception& e) {
            ShowErrorBox(nullptr, e.what());
            return 1;
        }
    }

    std::unique_ptr<ApplicationWindow> appWindow = ApplicationWindow::Create(kApplicationTitle);
    // The handle is captured by value into the give-way callback, so that callback does not depend
    // on the appWindow pointer.
    const std::uint64_t ownHandle = appWindow->Handle();

    ApplicationServices services = SystemServices();
    services.pump = PumpWaitingMessages;
    Application app(gameDir, *texts, services);
    try {
        // Windows is built inside the try so that a failure while making the windows is shown in
        // an error box.
        Windows windows(app, OSTV_WEB_ADDRESS, [ownHandle] { return GiveWayToOtherInstance(ownHandle); });
        if (start.chooseGameDir)
            app.Box().Add(ServingGameDirectoryMessage(gameDir.Root()));

        // Another instance asking this one to come to the front.
        appWindow->SetActivationHandler([&windows] {
            // Front returns the modal dialog if one is showing, so that dialog, not the main
            // window behind it, comes forward.
            const HWND front = windows.Front();
            ShowWindow(front, SW_SHOW);
            SetForegroundWindow(front);
        });

        windows.mainWindow->Show();
        return RunMessageLoop();
    } catch (const std::exception& e) {
        ShowErrorBox(nullptr, e.what());
        return 1;
    }
}

}  // namespace ostv
