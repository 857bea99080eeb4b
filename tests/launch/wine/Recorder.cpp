// A Windows program that writes where and how it was started into "started.txt" in its
// current directory: the directory, then the number of arguments, then each argument.
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv)
{
    char dir[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof dir, dir);
    FILE* f = std::fopen("started.part", "wb");
    if (!f)
        return 1;
    std::fprintf(f, "%s\n%d\n", dir, argc - 1);
    for (int i = 1; i < argc; ++i)
        std::fprintf(f, "%s\n", argv[i]);
    std::fclose(f);
    return MoveFileA("started.part", "started.txt") ? 0 : 1;
}
