/*
 * Starts a program directly. On Windows the command line is built here and passed to
 * CreateProcessW, and both returned handles are closed at once, so nothing waits on the process.
 * Elsewhere the call is handed to StartDetached. The program and working directory are looked up
 * with Locate, so they are matched without regard to case. Each argument is widened from the ANSI
 * code page and quoted.
 */
#include "platform/ProgramStart.h"

#ifdef _WIN32

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/Paths.h"

namespace ostv {

namespace {

// The quoting that CommandLineToArgvW and the C runtime undo.
std::wstring Quoted(const std::wstring& arg)
{
    // Quoting is needed only for whitespace or quotes. An empty argument is still quoted, because
    // without quotes it would vanish from the command line.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return arg;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are doubled only before a quote, plus one more to escape that quote. The
        // text a\"b becomes "a\\\"b"; backslashes before any other character stay as they are.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, L'\\');
    out.push_back(L'"');
    return out;
}

// The program's 8-bit texts are in the ANSI code page.
std::wstring Wide(const std::string& s)
{
    // Each wide character comes from at least one byte, so s.size() is enough room. For an empty
    // text the conversion returns 0 and the result is empty.
    std::wstring w(s.size(), L'\0');
    const int n = ::MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), w.data(),
                                        static_cast<int>(w.size()));
    w.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return w;
}

std::string SystemMessage(DWORD code)
{
    char* text = nullptr;
    const DWORD n = ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                         FORMAT_MESSAGE_IGNORE_INSERTS,
                                     nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string s = n ? std::string(text, n) : "error " + std::to_string(code);
    if (text)
        ::LocalFree(text);
    // Trailing line breaks, blanks and the final period are stripped so the message fits after
    // "cannot run X: ".
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '.'))
        s.pop_back();
    return s;
}

}  // namespace

std::string StartProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workingDirectory)
{
    // The same located path serves as the application name and, quoted, as argv[0].
    const std::wstring exe = Locate(program).wstring();
    std::wstring commandLine = Quoted(exe);
    for (const std::string& a : args)
        commandLine += L" " + Quoted(Wide(a));
    const std::wstring dir = workingDirectory.empty() ? std::wstring() : Locate(workingDirectory).wstring();
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          dir.empty() ? nullptr : dir.c_str(), &si, &pi))
        return "cannot run " + program + ": " + SystemMessage(::GetLastError());
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return {};
}

}  // namespace ostv

#else

#include "platform/ProcessStart.h"

namespace ostv {

std::string StartProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workingDirectory)
{
    return StartDetached(program, args, workingDirectory);
}

}  // namespace ostv

#endif
