#pragma once
// The game directory of a start from the desktop menu (ostrevan --choose-game-dir): asked for
// once, then kept in the user's configuration directory. The texts of this mode are English;
// they are no language pack items.
#include <functional>
#include <optional>
#include <string>

namespace ostv {

// $XDG_CONFIG_HOME/ostrevan/game-directory (XDG_CONFIG_HOME defaults to ~/.config); on
// Windows %APPDATA%\Ostrevan\game-directory. The file holds the directory's path.
std::string RememberedGameDirectoryFile();

// The kept directory, ending in a separator, when one is kept and still holds uo.exe; none
// otherwise (then the user is asked again).
std::optional<std::string> ReadRememberedGameDirectory();

// Keeps `dir` for the next start; throws Error when the file cannot be written.
void RememberGameDirectory(const std::string& dir);

// Empty when `dir` holds uo.exe (in any letter case); otherwise the text that refuses it, in
// the encoding of file names (UTF-8 on POSIX, Windows-1252 on Windows).
std::string GameDirectoryProblem(const std::string& dir);

// The folder picker's title, in Windows-1252.
std::string ChooseGameDirectoryCaption();

// The start in this mode: the remembered directory, else the one `pick` asks the user for
// (the front end's folder picker), which is then remembered; the process then works in it.
// Returns it ending in a separator, or none when the user gives up. Throws Error when the
// choice cannot be remembered.
std::optional<std::string> EnterChosenGameDirectory(const std::function<std::optional<std::string>()>& pick);

// The message box's first line when the window opens in this mode.
std::string ServingGameDirectoryMessage(const std::string& dir);

}  // namespace ostv
