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
#include "platform/ProgramTexts.h"
#include "settings/GameDirectory.h"
#include "app/WindowFront.h"

namespace {

int Usage(const std::string& message)
{
    std::fprintf(stderr, "%s\n\n%s", ostv::TrUtf8(ostv::ProgramText::UsageErrorLine, {{"message", message}}).c_str(),
                 ostv::UsageText().c_str());
    return ostv::kExitUsage;
}

// The program's own texts are in the language of the pack that will be in use, so that an
// error in the rest of the command line reads in it too.
void ChooseProgramLanguage(const std::vector<std::string>& args)
{
    std::string pack = ostv::LangPackBesideExecutable();
    if (const auto code = ostv::LanguageOption(args))
        pack = ostv::LangPackOfLanguage(*code).value_or("");
    ostv::SetProgramLanguage(pack.empty() ? "" : ostv::LanguageCodeOfPack(pack));
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    ChooseProgramLanguage(args);
    ostv::CommandLine cl;
    try {
        cl = ostv::ParseCommandLine(args);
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
            return Usage(ostv::TrUtf8(ostv::ProgramText::NoSuchDirectory, {{"folder", *cl.gameDir}}));
        std::filesystem::current_path(*cl.gameDir, ec);
        if (ec)
            return Usage(ostv::TrUtf8(ostv::ProgramText::CannotEnterDirectory,
                                      {{"folder", *cl.gameDir}, {"cause", ec.message()}}));
    }
    const ostv::GameDirectory gameDir(ostv::ApplicationDirectory());

    std::string langPack = ostv::LangPackBesideExecutable();
    if (cl.language) {
        const auto pack = ostv::LangPackOfLanguage(*cl.language);
        if (!pack)
            return Usage(ostv::TrUtf8(ostv::ProgramText::NoSuchLanguage, {{"language", *cl.language}}));
        if (!ostv::FileExists(*pack))
            return Usage(
                ostv::TrUtf8(ostv::ProgramText::NoLanguagePack, {{"language", *cl.language}, {"pack", *pack}}));
        langPack = *pack;
    }

    if (!cl.WantsWindow())
        return ostv::RunConsoleCommand(cl, gameDir, langPack);
    return ostv::RunWindowFront(argc, argv, ostv::WindowStart{gameDir, cl.chooseGameDir, langPack});
}
