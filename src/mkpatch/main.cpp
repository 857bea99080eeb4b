// ostv-mkpatch: patch sets for shard operators (see --help).
#include <iostream>
#include <string>
#include <vector>

#include "mkpatch/CommandLine.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    return ostv::mkpatch::RunCommandLine(args, std::cout, std::cerr);
}
