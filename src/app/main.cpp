// Ostrevan: prepares the game client in a game directory for one shard at a time and starts
// it; with a command it does so without a window.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/ConsoleFront.h"
#include "langpack/LangPack.h"
#include "platform/Paths.h"
#include "platform/Files.h"
#include "settings/GameDirectory.h"
#include "app/WindowFront.h"

namespace {

int Usage(const std::string& message)
{
    std::fprintf(stderr, "ostrevan: %s\n\n%s", message.c_str(), ostv::UsageText().c_str());
    return ostv::kExitUsage;
}

}  // namespace

int main(int argc, char** argv)
{
    ostv::CommandLine cl;
    try {
        cl = ostv::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const ostv::UsageError& e) {
        return Usage(e.message);
    }
    if (cl.help) {
        std::fputs(ostv::UsageText().c_str(), stdout);
        return ostv::kExitDone;
    }
    if (cl.version) {
        std::fputs(ostv::VersionText().c_str(), stdout);
        return ostv::kExitDone;
    }

    // The program works in the game directory, as it always did when started there.
    if (cl.gameDir) {
        std::error_code ec;
        if (!std::filesystem::is_directory(*cl.gameDir, ec))
            return Usage("no such directory: " + *cl.gameDir);
        std::filesystem::current_path(*cl.gameDir, ec);
        if (ec)
            return Usage("cannot enter the directory " + *cl.gameDir + ": " + ec.message());
    }
    const ostv::GameDirectory gameDir(ostv::ApplicationDirectory());

    std::string langPack = ostv::LangPackBesideExecutable();
    if (cl.language) {
        const auto pack = ostv::LangPackOfLanguage(*cl.language);
        if (!pack)
            return Usage("no language \"" + *cl.language + "\": a language is a code such as de");
        if (!ostv::FileExists(*pack))
            return Usage("there is no language pack for \"" + *cl.language + "\": " + *pack + " is missing");
        langPack = *pack;
    }

    if (!cl.WantsWindow())
        return ostv::RunConsoleCommand(cl, gameDir, langPack);
    return ostv::RunWindowFront(argc, argv, ostv::WindowStart{gameDir, cl.chooseGameDir, langPack});
}
