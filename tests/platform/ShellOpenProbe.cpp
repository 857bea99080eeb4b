// Started by the ShellOpen test through the shell: records that it ran and in which
// directory, then stays until the test releases it, so that a ShellOpen that waited for
// its program would never return.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main()
{
    const char* out = std::getenv("OSTV_TEST_OUT");
    if (!out)
        return 2;
    char cwd[MAX_PATH];
    const DWORD n = ::GetCurrentDirectoryA(sizeof cwd, cwd);
    const std::string part = std::string(out) + ".part";
    std::FILE* f = std::fopen(part.c_str(), "wb");
    if (!f)
        return 3;
    std::fwrite(cwd, 1, n, f);
    std::fclose(f);
    ::MoveFileA(part.c_str(), out);

    const std::string release = std::string(out) + ".release";
    for (int i = 0; i < 600 && ::GetFileAttributesA(release.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
        ::Sleep(50);
    return 0;
}
