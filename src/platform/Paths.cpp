#include "platform/Paths.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace ostv {

namespace {

constexpr char kNative = static_cast<char>(fs::path::preferred_separator);

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

std::string ApplicationDirectory()
{
    std::string dir = fs::current_path().string();
    if (dir.empty() || !IsSeparator(dir.back()))
        dir.push_back(kNative);
    return dir;
}

std::string JoinPath(const std::string& dir, std::string_view rel)
{
    std::string out = dir;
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
    fs::path wanted(native);

#ifdef _WIN32
    return wanted;  // the file system itself ignores case
#else
    std::error_code ec;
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
        const fs::path exact = out.empty() ? part : out / part;
        if (fs::symlink_status(exact, ec).type() != fs::file_type::not_found) {
            out = exact;
            continue;
        }
        // Several entries may differ only in case; take the first in byte order so that the
        // choice does not depend on the directory's order.
        std::vector<std::string> matches;
        const fs::path dir = out.empty() ? fs::path(".") : out;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            std::string candidate = it->path().filename().string();
            if (EqualsNoCase(candidate, name))
                matches.push_back(std::move(candidate));
        }
        if (matches.empty()) {
            searching = false;
            out = exact;
        } else {
            out = out.empty() ? fs::path(*std::min_element(matches.begin(), matches.end()))
                              : out / *std::min_element(matches.begin(), matches.end());
        }
    }
    return out;
#endif
}

}  // namespace ostv
