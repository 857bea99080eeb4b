// ostv-wine-windows.exe: run by Wine, it prints the top-level windows of its Wine prefix, one
// line each, as "class<TAB>title", and then a line "end". Tabs, line breaks and backslashes
// in a name are written as \t, \n, \r and \\.
#include <cstdio>
#include <exception>
#include <string>

#include <fcntl.h>
#include <io.h>

#include "platform/WindowWalk.h"

namespace {

std::string Escaped(const std::string& text)
{
    std::string out;
    for (const char ch : text) {
        switch (ch) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += ch;
        }
    }
    return out;
}

}  // namespace

int main()
{
    _setmode(_fileno(stdout), _O_BINARY);
    try {
        ostv::WalkTopLevelWindows([](const ostv::WindowInfo& w) {
            std::printf("%s\t%s\n", Escaped(w.className).c_str(), Escaped(w.title).c_str());
        });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ostv-wine-windows: %s\n", e.what());
        return 1;
    }
    std::printf("end\n");
    return std::fflush(stdout) == 0 ? 0 : 1;
}
