/*
 * Recognises a ClassicUO program and builds what a launch hands to it: a settings JSON with the
 * shard address, account, encoded password and game directory, an override file of "name=path"
 * lines, and its command line and working directory. The settings text starts from the player's
 * own settings.json when one is given, so every member the code does not set keeps its value.
 * Every path handed to ClassicUO is made absolute first, because it runs with its own folder as
 * the current directory. WritePrivateFileIfChanged writes only when the bytes differ and, on
 * POSIX, narrows the file to its owner on each call.
 */
#include "launch/ClassicUo.h"

#include <array>
#include <filesystem>

#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Json.h"
#include "platform/Paths.h"
#include "platform/ProgramTexts.h"
#include "platform/Windows1252.h"
#include "settings/GameDirectory.h"

namespace ostv {

namespace fs = std::filesystem;

namespace {

// Names matched without regard to letter case; a program named so counts as ClassicUO even with no
// settings file beside it.
constexpr std::array<std::string_view, 4> kProgramNames{"ClassicUO.exe", "ClassicUO", "ClassicUO.bin.x86_64",
                                                        "ClassicUO.bin.osx"};
// A player settings file larger than this is no ClassicUO settings file.
constexpr std::uint64_t kMaxSettingsSize = 4 << 20;

// When fs::absolute fails, the located path is returned as it is, unnormalised, so callers always
// get a path and never an error; lexically_normal drops "." and ".." parts without touching the
// disk.
fs::path Absolute(const std::string& formedPath)
{
    std::error_code ec;
    const fs::path p = fs::absolute(Locate(formedPath), ec);
    return ec ? Locate(formedPath) : p.lexically_normal();
}

// u8string yields UTF-8 whatever the platform's native path encoding is, so the JSON and the
// override file always carry UTF-8 bytes.
std::string Utf8Path(const fs::path& p)
{
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

// Both separators are accepted so Windows and POSIX paths split alike; with no separator the whole
// string is the file name.
std::string FileNameOf(const std::string& path)
{
    const auto slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The trailing separator is kept so that a file name can be appended directly, as
// PlayerSettingsFile does.
std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// A missing file, one over 4 << 20 = 4,194,304 bytes, an unreadable one, bad JSON or a non-object
// value all give nullopt, so IsClassicUoProgram answers false instead of throwing.
std::optional<JsonValue> ReadSettingsObject(const std::string& path)
{
    // The size is checked before reading, so an oversized file is never read whole.
    const auto size = FileSize(path);
    if (!size || *size > kMaxSettingsSize)
        return std::nullopt;
    const auto text = ReadWholeFile(path);
    if (!text)
        return std::nullopt;
    try {
        JsonValue v = ParseJson(*text);
        if (v.kind == JsonValue::Kind::Object)
            return v;
    } catch (const JsonError&) {
    }
    return std::nullopt;
}

// Base64 with '=' padding: each 3 bytes form a 24-bit value cut into four 6-bit indexes from bit
// 18 down. Example: "Ma" is 0x4D6100, giving 19, 22 and 33, so "TWE="; a lone "M" gives "TQ==".
std::string Base64(std::string_view bytes)
{
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Written as i + 2 < size rather than i < size - 2 so that inputs of 0 or 1 bytes do not
    // underflow.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6)
            out.push_back(alphabet[(v >> shift) & 63]);
    }
    // One or two bytes are left over; the missing bytes count as zero and their characters become
    // '='.
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out.push_back(alphabet[(v >> 18) & 63]);
        out.push_back(alphabet[(v >> 12) & 63]);
        out.push_back(i + 1 < bytes.size() ? alphabet[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

bool IsAscii(std::string_view s)
{
    for (const char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

}  // namespace

bool IsClassicUoProgram(const std::string& programPath)
{
    const std::string name = FileNameOf(programPath);
    for (const std::string_view known : kProgramNames)
        if (EqualsNoCase(name, known))
            return true;
    // The game directory may hold a ClassicUO too; its settings.json does not make uo.exe one.
    if (EqualsNoCase(name, kClientProgramName))
        return false;
    // The program need not exist; the folder's settings.json decides, and an object with either
    // key is taken as ClassicUO's.
    const auto settings = ReadSettingsObject(PlayerSettingsFile(programPath));
    return settings && (settings->Find("ultimaonlinedirectory") || settings->Find("clientversion"));
}

std::string PlayerSettingsFile(const std::string& programPath) { return FolderOf(programPath) + "settings.json"; }

// In the "1-" form, byte i is XORed with machine-name character i modulo its length. Example:
// password "ab", machine "A": 0x61^0x41 = 0x20 and 0x62^0x41 = 0x23, giving "1-2023".
std::string ClassicUoPassword(std::string_view password, std::string_view machineName)
{
    if (password.empty())
        return {};
    // An empty machine name takes this branch too, so the modulo below never divides by zero.
    if (!IsAscii(password) || machineName.empty() || !IsAscii(machineName))
        return "volatile:" + Base64(Cp1252ToUtf8(password));
    static const char* hex = "0123456789ABCDEF";
    std::string out = "1-";
    for (std::size_t i = 0; i < password.size(); ++i) {
        const auto b = static_cast<unsigned char>(password[i] ^ machineName[i % machineName.size()]);
        out.push_back(hex[b >> 4]);
        out.push_back(hex[b & 15]);
    }
    return out;
}

// The host is the whole trimmed address unless the part after the last comma, trimmed of spaces
// and tabs, is 1 to 5 digits worth at most 65535. Example: "host , 2593" gives "host" and 2593;
// "host,70000" stays the host "host,70000" with no port.
ServerAddress SplitServerAddress(std::string_view address)
{
    auto trim = [](std::string_view s) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
            s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
            s.remove_suffix(1);
        return s;
    };
    ServerAddress out{std::string(trim(address)), std::nullopt};
    const auto comma = address.rfind(',');
    if (comma == std::string_view::npos)
        return out;
    const std::string_view port = trim(address.substr(comma + 1));
    unsigned value = 0;
    // The five-digit limit keeps value at or below 99999, so it cannot overflow before the range
    // check.
    bool digits = !port.empty() && port.size() <= 5;
    for (const char c : port) {
        digits = digits && c >= '0' && c <= '9';
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (!digits || value > 65535)
        return out;
    out.host = std::string(trim(address.substr(0, comma)));
    out.port = value;
    return out;
}

std::string ClassicUoSettingsText(const std::optional<std::string>& playerSettings, const ClassicUoLogin& login)
{
    JsonValue settings = JsonValue::Object();
    if (playerSettings) {
        // Malformed text throws JsonError from ParseJson, and a non-object throws it too, so
        // ClassicUoSettingsFor catches both the same way.
        settings = ParseJson(*playerSettings);
        if (settings.kind != JsonValue::Kind::Object)
            throw JsonError("not a ClassicUO settings file: its value is no JSON object");
    }
    const ServerAddress address = SplitServerAddress(login.serverAddress);
    settings.Set("ip", JsonValue::String(Cp1252ToUtf8(address.host)));
    // With no port in the address, the player's own "port" member, if any, is left as it was.
    if (address.port)
        settings.Set("port", JsonValue::Number(std::to_string(*address.port)));
    settings.Set("username", JsonValue::String(Cp1252ToUtf8(login.account)));
    settings.Set("password", JsonValue::String(ClassicUoPassword(login.password, login.machineName)));
    fs::path dir = Absolute(login.gameDirectory.Root());
    // A root ending in a separator has no filename part; parent_path drops that empty element, so
    // "C:\UO\" is written as "C:\UO".
    if (!dir.has_filename())
        dir = dir.parent_path();
    settings.Set("ultimaonlinedirectory", JsonValue::String(Utf8Path(dir)));
    return WriteJson(settings);
}

std::string OverrideFileText(const std::vector<FileOverride>& overrides)
{
    std::string text = "; The patched copies of this profile's patch set, written by Ostrevan at each launch.\n";
    for (const FileOverride& o : overrides) {
        // The check runs on the UTF-8 path as written, because an "=" or line break in it would
        // split the line wrongly when read back.
        const std::string path = Utf8Path(Absolute(o.path));
        if (path.find_first_of("=\r\n") != std::string::npos)
            throw Error(Tr(ProgramText::ClassicUoOverridePath, {{"path", PathBytes(Absolute(o.path))}}));
        text += ToLowerAscii(o.name) + "=" + path + "\n";
    }
    return text;
}

// Profile 3 gives Profile3.settings.json and Profile3.uofiles.txt in the game directory's
// ClassicUO folder.
ClassicUoFiles ClassicUoFilesOf(const GameDirectory& dir, int profileIndex)
{
    const std::string stem = JoinPath(dir.ClassicUoFolder(), "Profile" + std::to_string(profileIndex));
    return {stem + ".settings.json", stem + ".uofiles.txt"};
}

bool WritePrivateFileIfChanged(const std::string& path, std::string_view content)
{
    const auto old = ReadWholeFile(path);
    // A missing or unreadable old file counts as changed, so the file is then written.
    const bool changed = !old || *old != content;
    if (changed) {
        AtomicFile out(path, 0600);
        out.Write(content);
        out.Commit();
    }
#ifndef _WIN32
    // A file the player copied in, or one ClassicUO wrote back, may carry wider permissions.
    std::error_code ec;
    // Runs even when nothing was written; a failure to change permissions is ignored through ec.
    fs::permissions(Locate(path), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
#endif
    return changed;
}

std::vector<std::string> ClassicUoArguments(const ClassicUoFiles& files)
{
    // Absolute because ClassicUO starts in its own folder, where relative paths would resolve
    // differently.
    return {"-settings", PathBytes(Absolute(files.settings)), "-uofilesoverride", PathBytes(Absolute(files.overrides))};
}

std::string ClassicUoWorkingDirectory(const std::string& programPath)
{
    return PathBytes(Absolute(programPath).parent_path());
}

std::string DescribeClassicUoStart(const std::string& programPath, const ClassicUoFiles& files)
{
    std::string line = "ClassicUO: " + PathBytes(Absolute(programPath));
    for (const std::string& a : ClassicUoArguments(files))
        line += " " + a;
    return line + " (in " + ClassicUoWorkingDirectory(programPath) + ")";
}

}  // namespace ostv
