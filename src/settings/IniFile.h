#pragma once
// A profile (INI) file read key by key with a default and written at once, with the rules
// of the Windows profile functions, so that either side reads what the other wrote.
// Texts are 8-bit bytes (Windows-1252); nothing here converts them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostv {

class IniFile {
public:
    static constexpr std::size_t kMaxValueLength = 2047;

    // `formedPath` is the path as the program formed it; the file need not exist.
    explicit IniFile(std::string formedPath) : path_(std::move(formedPath)) {}

    const std::string& Path() const { return path_; }

    // Every read goes to the file, so an edit by hand is seen at the next read.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t def) const;
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;

    // Every write goes to disk at once, in one rename; a refused write throws UnableToWrite
    // and leaves the file as it was.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value);
    void EraseSection(std::string_view section);

private:
    std::optional<std::string> Lookup(std::string_view section, std::string_view key) const;
    void Store(const std::string& content);

    std::string path_;
};

// The integer rule of the settings file: "0x", "0X" or "$" then hexadecimal, else signed
// decimal; none for anything else, the empty text included.
std::optional<std::int32_t> ParseIniInteger(std::string_view text);

}  // namespace ostv
