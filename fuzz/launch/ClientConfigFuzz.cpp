// The login.cfg and uo.cfg writer on any file and any address, account and password: a
// second pass changes nothing, and every line the program does not own is kept.
#include "FuzzSupport.h"
#include "launch/ClientConfig.h"
#include "platform/Error.h"
#include "settings/GameDirectory.h"
#include "settings/IniFile.h"

using namespace ostv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto piece = fuzz::Split(data, size, 5);
    // The values come from INI reads, which never hold CR, LF or NUL.
    for (int i = 2; i < 5; ++i)
        if (!IsStorableIniText(piece[i]))
            return 0;
    const GameDirectory dir(fuzz::ScratchDir());
    fuzz::Put("login.cfg", piece[0]);
    fuzz::Put("uo.cfg", piece[1]);

    RewriteLoginCfg(dir, piece[2]);
    RewriteUoCfgAccount(dir, piece[3]);
    RewriteUoCfgPassword(dir, piece[4]);
    const std::string login = fuzz::Get("login.cfg");
    const std::string uo = fuzz::Get("uo.cfg");

    // Lines of the old file that the program does not own survive, in their order.
    const auto kept = SplitConfigLines(piece[0]);
    const auto now = SplitConfigLines(login);
    std::size_t at = 0;
    for (const std::string& line : kept) {
        std::vector<std::string> one{line};
        RemoveOwnedLines(one, {"loginserver="});
        if (one.empty())
            continue;
        while (at < now.size() && now[at] != line)
            ++at;
        fuzz::Check(at < now.size(), "a line of login.cfg the program does not own was lost");
        ++at;
    }

    RewriteLoginCfg(dir, piece[2]);
    RewriteUoCfgAccount(dir, piece[3]);
    RewriteUoCfgPassword(dir, piece[4]);
    fuzz::Check(fuzz::Get("login.cfg") == login, "a second pass changed login.cfg");
    fuzz::Check(fuzz::Get("uo.cfg") == uo, "a second pass changed uo.cfg");
    fuzz::CheckNoTemporaries();
    return 0;
}
