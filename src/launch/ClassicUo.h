#pragma once
// ClassicUO, the open-source game client: recognised by its program file, pointed at the
// shard through a settings file and at patched copies through an override file, both ours,
// and started natively with its own folder as the current directory.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/GameDirectory.h"

namespace ostv {

// ClassicUO.exe, ClassicUO, ClassicUO.bin.x86_64 or ClassicUO.bin.osx (letter case ignored),
// or any other program (uo.exe excepted) with a ClassicUO settings.json beside it. The
// program need not exist: a ClassicUO profile stays one when its program is missing.
bool IsClassicUoProgram(const std::string& programPath);

// The settings.json beside the program: the player's own ClassicUO settings.
std::string PlayerSettingsFile(const std::string& programPath);

// The form of the password in the settings file. Every ClassicUO version reads "1-" and
// the hexadecimal of each byte XORed with the machine name's characters in turn, on every
// system; it holds ASCII only, so another password (or an unnamed machine) takes the form
// "volatile:" + Base64 of its UTF-8, which recent versions read. Empty stays empty.
// `password` is the plain Windows-1252 text.
std::string ClassicUoPassword(std::string_view password, std::string_view machineName);

// "host,port" as login.cfg holds it; a part after the last comma that is no port number
// stays with the host.
struct ServerAddress {
    std::string host;
    std::optional<unsigned> port;
};
ServerAddress SplitServerAddress(std::string_view address);

// What a launch puts into ClassicUO's settings; texts in Windows-1252.
struct ClassicUoLogin {
    std::string serverAddress;
    std::string account;
    std::string password;  // plain
    GameDirectory gameDirectory;
    std::string machineName;
};

// The player's settings (their text, or none) with the shard's address and port, the
// account, the password and the game directory set; every other member stays as it was.
// Throws Error when the player's text is not a JSON object.
std::string ClassicUoSettingsText(const std::optional<std::string>& playerSettings, const ClassicUoLogin& login);

// One data file that ClassicUO reads from elsewhere: its name in the game directory and
// the path of the file to read instead.
struct FileOverride {
    std::string name;
    std::string path;
};
// One "name=path" line each, names in lower case. Throws Error for a path the format cannot
// carry (an "=" or a line break in it).
std::string OverrideFileText(const std::vector<FileOverride>& overrides);

// The two files of profile `n`, in Patches\ClassicUO.
struct ClassicUoFiles {
    std::string settings;
    std::string overrides;
};
ClassicUoFiles ClassicUoFilesOf(const GameDirectory& dir, int profileIndex);

// Replaces `path` in one rename when its content differs from `content`, readable by its
// owner only (POSIX). Returns whether it wrote. Throws CannotCreate.
bool WritePrivateFileIfChanged(const std::string& path, std::string_view content);

// ClassicUO's command line: -settings FILE -uofilesoverride FILE (absolute paths).
std::vector<std::string> ClassicUoArguments(const ClassicUoFiles& files);

// The folder ClassicUO must run in: the one its program lies in (absolute).
std::string ClassicUoWorkingDirectory(const std::string& programPath);

// The line that tells the player how ClassicUO is started.
std::string DescribeClassicUoStart(const std::string& programPath, const ClassicUoFiles& files);

}  // namespace ostv
