/*
 * Forms paths from an application directory and a relative part spelled by the program, and finds
 * them on disk without regard to ASCII letter case. JoinPath turns both kinds of separator into
 * the native one. Locate then walks the path one component at a time: it takes the spelling found
 * on disk where an entry exists, and keeps the program's spelling from the first missing component
 * on. On Windows, 8-bit names pass through the ANSI code page in both directions (Widen,
 * PathBytes), and files are opened by their wide name. On POSIX the bytes pass through unchanged.
 */
#include "platform/Paths.h"

#include <algorithm>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace ostv {

namespace {

// '\\' on Windows and '/' elsewhere; every separator that JoinPath and Locate write is this one.
constexpr char kNative = static_cast<char>(fs::path::preferred_separator);

// Fixed ASCII ranges, so the result never depends on the C locale; bytes outside A-Z and a-z,
// including high bytes of any 8-bit code page, pass through unchanged.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

#ifdef _WIN32
// Names are 8-bit bytes in the ANSI code page; std::filesystem would take them for Latin-1
// one way and give back UTF-8 the other, so the conversion is done here.
fs::path Widen(const std::string& s)
{
    if (s.empty())
        return {};
    // The first call only measures the wide length and the second fills the buffer. The empty case
    // returns early because a zero-length conversion would report failure.
    const int n = ::MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return fs::path(std::move(w));
}

// "C:\", "\\server\share\", "\" or nothing: the part that no lookup touches.
std::size_t RootLength(const std::string& p)
{
    // UNC form: the root runs through the separator after the share name, so "\\srv\sh\a" gives 9.
    // When there is no separator after the share, the whole string is root.
    if (p.size() >= 2 && p[0] == '\\' && p[1] == '\\') {
        std::size_t i = p.find('\\', 2);
        i = i == std::string::npos ? p.size() : p.find('\\', i + 1);
        return i == std::string::npos ? p.size() : i + 1;
    }
    // "C:\x" gives 3; the drive-relative "C:x" gives 2, so the component lookup starts right after
    // the colon.
    if (p.size() >= 2 && p[1] == ':')
        return p.size() >= 3 && p[2] == '\\' ? 3 : 2;
    return !p.empty() && p[0] == '\\' ? 1 : 0;
}
#endif

}  // namespace

std::string ApplicationDirectory()
{
#ifdef _WIN32
    // On success GetCurrentDirectoryA returns the length without the terminator. When the buffer
    // is too small it returns the size it needs, terminator included. The loop grows the buffer to
    // that size and asks again, because the directory may have changed between the two calls.
    std::string dir(MAX_PATH, '\0');
    for (;;) {
        const DWORD n = ::GetCurrentDirectoryA(static_cast<DWORD>(dir.size()), dir.data());
        if (n < dir.size()) {
            dir.resize(n);
            break;
        }
        dir.resize(n);
    }
#else
    std::string dir = fs::current_path().string();
#endif
    // The trailing separator lets callers append a relative name directly. An empty result becomes
    // the separator alone.
    if (dir.empty() || !IsSeparator(dir.back()))
        dir.push_back(kNative);
    return dir;
}

std::string JoinPath(const std::string& dir, std::string_view rel)
{
    std::string out = dir;
    // A separator is added only when neither side supplies one at the joint. For example
    // "C:\game\" + "Patches/x" gives "C:\game\Patches\x".
    if (!out.empty() && !IsSeparator(out.back()) && !rel.empty() && !IsSeparator(rel.front()))
        out.push_back(kNative);
    for (char c : rel)
        out.push_back(IsSeparator(c) ? kNative : c);
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

std::string ToUpperAscii(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), Upper);
    return s;
}

std::string ToLowerAscii(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), Lower);
    return s;
}

fs::path Locate(const std::string& path)
{
    std::string native;
    native.reserve(path.size());
    for (char c : path)
        native.push_back(IsSeparator(c) ? kNative : c);

#ifdef _WIN32
    // The file system ignores case by itself; the lookup only takes over the spelling on
    // disk, so that replacing a file in one rename keeps its name as the user sees it.
    const std::size_t root = RootLength(native);
    // The root is copied as given and never looked up.
    std::string out = native.substr(0, root);
    bool searching = true;
    for (std::size_t pos = root; pos < native.size();) {
        std::size_t stop = native.find('\\', pos);
        if (stop == std::string::npos)
            stop = native.size();
        const std::string name = native.substr(pos, stop - pos);
        std::string found = name;
        // Empty names (from doubled separators), "." and ".." are not looked up. Neither are names
        // with wildcards, since FindFirstFileA would match them as patterns and return the
        // spelling of some other entry.
        if (searching && !name.empty() && name != "." && name != ".." &&
            name.find_first_of("*?") == std::string::npos) {
            WIN32_FIND_DATAA data;
            const HANDLE h = ::FindFirstFileA((out + name).c_str(), &data);
            // Once one component is missing, nothing below it can exist, so every later component
            // keeps the program's spelling.
            if (h == INVALID_HANDLE_VALUE) {
                searching = false;
            } else {
                // cFileName holds only the last component, in its spelling on disk.
                found = data.cFileName;
                ::FindClose(h);
            }
        }
        out += found;
        if (stop < native.size())
            out.push_back('\\');
        pos = stop + 1;
    }
    return Widen(out);
#else
    fs::path wanted(native);
    std::error_code ec;
    // Fast path: the path exists exactly as spelled. symlink_status also counts a dangling link as
    // existing, so that link is returned rather than a differently cased sibling.
    if (fs::symlink_status(wanted, ec).type() != fs::file_type::not_found || wanted.empty())
        return wanted;

    fs::path out = wanted.root_path();
    bool searching = true;
    for (const fs::path& part : wanted.relative_path()) {
        const std::string name = part.string();
        if (!searching || name.empty() || name == "." || name == "..") {
            out /= part;
            continue;
        }
        // An exact match is tried before the directory is listed, so an entry spelled as the
        // program spells it wins over any differently cased one.
        const fs::path exact = out.empty() ? part : out / part;
        if (fs::symlink_status(exact, ec).type() != fs::file_type::not_found) {
            out = exact;
            continue;
        }
        // Several entries may differ only in case; take the first in byte order so that the
        // choice does not depend on the directory's order.
        std::vector<std::string> matches;
        // While out is still empty (a relative path with nothing resolved yet), the listing is of
        // the current directory.
        const fs::path dir = out.empty() ? fs::path(".") : out;
        // An error while opening or advancing ends the listing. If nothing matched by then, the
        // search stops as for a missing entry.
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            std::string candidate = it->path().filename().string();
            if (EqualsNoCase(candidate, name))
                matches.push_back(std::move(candidate));
        }
        if (matches.empty()) {
            searching = false;
            out = exact;
        } else {
            // Byte order puts uppercase first: with "Map0.mul" and "map0.mul" both present,
            // "Map0.mul" is taken because 'M' < 'm'.
            out = out.empty() ? fs::path(*std::min_element(matches.begin(), matches.end()))
                              : out / *std::min_element(matches.begin(), matches.end());
        }
    }
    return out;
#endif
}

std::string PathBytes(const fs::path& path)
{
#ifdef _WIN32
    const std::wstring& w = path.native();
    if (w.empty())
        return {};
    // The same measure-then-fill pattern as Widen. WideCharToMultiByte puts the code page's
    // default character in place of characters it cannot map.
    const int n = ::WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
    return s;
#else
    return path.string();
#endif
}

std::FILE* OpenFile(const fs::path& path, const char* mode)
{
#ifdef _WIN32
    // Mode strings are ASCII, so widening each char by value gives the exact wide mode.
    const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    return ::_wfopen(path.c_str(), wideMode.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

}  // namespace ostv
