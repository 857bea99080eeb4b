// ostv-mkclient: synthetic client files and patch sets.
//   ostv-mkclient client DIR [--seed N]
//   ostv-mkclient patchset DIR NAME [--seed N] [--tag T]
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "Synth.h"

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: ostv-mkclient client DIR [--seed N]\n"
                 "       ostv-mkclient patchset DIR NAME [--seed N] [--tag T]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> positional;
    std::uint64_t seed = 1;
    std::string tag = "1";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--seed" || a == "--tag") && i + 1 < argc) {
            const std::string v = argv[++i];
            if (a == "--tag") {
                tag = v;
                continue;
            }
            char* end = nullptr;
            seed = std::strtoull(v.c_str(), &end, 10);
            if (v.empty() || *end)
                return Usage();
        } else if (a.rfind("--", 0) == 0) {
            return Usage();
        } else {
            positional.push_back(a);
        }
    }
    try {
        if (positional.size() == 2 && positional[0] == "client") {
            ostv::synth::WriteClient(positional[1], seed);
            return 0;
        }
        if (positional.size() == 3 && positional[0] == "patchset") {
            ostv::synth::PatchSetOptions options;
            options.tag = tag;
            ostv::synth::WritePatchSet(positional[1], positional[2], seed, options);
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ostv-mkclient: %s\n", e.what());
        return 1;
    }
    return Usage();
}
