// ostv-mkclient: synthetic client files and patch sets.
//   ostv-mkclient client DIR [--seed N] [--uop]
//   ostv-mkclient patchset DIR NAME [--seed N] [--tag T] [--uop]
// --uop: a current install (the map and the multis in UOP containers, MainMisc.uop), and a
// patch set whose multis have that client's 16-byte records.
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
                 "usage: ostv-mkclient client DIR [--seed N] [--uop]\n"
                 "       ostv-mkclient patchset DIR NAME [--seed N] [--tag T] [--uop]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> positional;
    std::uint64_t seed = 1;
    std::string tag = "1";
    bool uop = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--uop") {
            uop = true;
        } else if ((a == "--seed" || a == "--tag") && i + 1 < argc) {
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
            ostv::synth::WriteClient(positional[1], seed, uop ? ostv::synth::kCurrentInstall : ostv::synth::ClientShape{});
            return 0;
        }
        if (positional.size() == 3 && positional[0] == "patchset") {
            ostv::synth::PatchSetOptions options;
            options.tag = tag;
            if (uop)
                options.multiRecordSize = 16;
            ostv::synth::WritePatchSet(positional[1], positional[2], seed, options);
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ostv-mkclient: %s\n", e.what());
        return 1;
    }
    return Usage();
}
