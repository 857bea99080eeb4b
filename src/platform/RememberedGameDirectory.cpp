/*
 * Keeps the game directory between starts in a one-line file under the user's configuration
 * directory, and enters it on a start. EnterChosenGameDirectory asks the caller's picker only when
 * no kept path passes GameDirectoryProblem. It writes a fresh choice through RememberGameDirectory
 * and then makes the chosen directory the process's working directory.
 */
#include "platform/RememberedGameDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/ProgramTexts.h"

namespace ostv {

namespace {

constexpr const char* kClientProgram = "uo.exe";

// Appends the platform separator unless the text already ends in it or in '/', so a second call
// adds nothing; an empty text stays empty.
std::string WithSeparator(std::string dir)
{
#ifdef _WIN32
    constexpr char kSeparator = '\\';
#else
    constexpr char kSeparator = '/';
#endif
    if (!dir.empty() && dir.back() != '/' && dir.back() != kSeparator)
        dir += kSeparator;
    return dir;
}

std::string ConfigurationDirectory()
{
#ifdef _WIN32
    const char* appData = std::getenv("APPDATA");
    return JoinPath(WithSeparator(appData ? appData : ""), "Ostrevan\\");
#else
    // A relative XDG_CONFIG_HOME is passed over for the HOME default, ~/.config.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return WithSeparator(config) + "ostrevan/";
    const char* home = std::getenv("HOME");
    return WithSeparator(home ? home : "") + ".config/ostrevan/";
#endif
}

}  // namespace

std::string RememberedGameDirectoryFile()
{
    return ConfigurationDirectory() + "game-directory";
}

std::optional<std::string> ReadRememberedGameDirectory()
{
    std::optional<std::string> kept = ReadWholeFile(RememberedGameDirectoryFile());
    if (!kept)
        return std::nullopt;
    // Drops the newline that RememberGameDirectory writes, and any CR before it.
    while (!kept->empty() && (kept->back() == '\n' || kept->back() == '\r'))
        kept->pop_back();
    if (kept->empty() || !GameDirectoryProblem(*kept).empty())
        return std::nullopt;
    return WithSeparator(*kept);
}

void RememberGameDirectory(const std::string& dir)
{
    // AtomicFile names the file when this fails.
    std::error_code ec;
    // A failure here is left to the write below, which then throws.
    std::filesystem::create_directories(ConfigurationDirectory(), ec);
    AtomicFile file(RememberedGameDirectoryFile());
    file.Write(WithSeparator(dir) + "\n");
    file.Commit();
}

std::string GameDirectoryProblem(const std::string& dir)
{
    if (FileExists(JoinPath(WithSeparator(dir), kClientProgram)))
        return {};
#ifdef _WIN32
    return Tr(ProgramText::GameFolderWithoutClient, {{"folder", dir}});
#else
    return TrUtf8(ProgramText::GameFolderWithoutClient, {{"folder", dir}});
#endif
}

std::string ChooseGameDirectoryCaption()
{
    return Tr(ProgramText::ChooseGameFolderCaption);
}

std::optional<std::string> EnterChosenGameDirectory(const std::function<std::optional<std::string>()>& pick)
{
    std::optional<std::string> dir = ReadRememberedGameDirectory();
    if (!dir) {
        dir = pick();
        // Nothing is remembered when the user gives up.
        if (!dir)
            return std::nullopt;
        RememberGameDirectory(*dir);
    }
    // Throws when the directory cannot be entered, and by then a fresh choice is already
    // remembered.
    std::filesystem::current_path(Locate(*dir));
    return ApplicationDirectory();
}

std::string ServingGameDirectoryMessage(const std::string& dir)
{
    return Tr(ProgramText::ServingGameDirectory, {{"folder", dir}});
}

}  // namespace ostv
