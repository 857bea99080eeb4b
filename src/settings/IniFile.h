#pragma once
// A profile (INI) file read key by key with a default and written at once, with the rules
// of the Windows profile functions, so that either side reads what the other wrote.
// Texts are 8-bit bytes (Windows-1252); nothing here converts them.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ostv {

class IniFile {
public:
    static constexpr std::size_t kMaxValueLength = 2047;

    // `formedPath` is the path as the program formed it; the file need not exist.
    explicit IniFile(std::string formedPath) : path_(std::move(formedPath)) {}

    const std::string& Path() const { return path_; }

    // Every read looks at the file, so an edit by hand is seen at the next read; the bytes are
    // read again only when its size, time or identity changed, or when it changed so recently
    // that a further change could keep its time. A missing file reads as empty;
    // a file that exists but cannot be read throws CannotOpen.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t def) const;
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;
    // The keys of a section with their values, in file order; a key that comes again (in any
    // case) is left out, as a read finds its first line.
    std::vector<std::pair<std::string, std::string>> Entries(std::string_view section) const;

    // Every write goes to disk at once, in one rename. A file that cannot be read throws
    // CannotOpen, one that may not be written (read-only, no permission) UnableToWrite; a name
    // or value holding CR, LF or NUL is refused with an error of its own, since it would break
    // the line. In each case the file stays as it was.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value);
    void EraseSection(std::string_view section);
    // Every line of the key in the section; nothing is written when there is none.
    void EraseKey(std::string_view section, std::string_view key);

private:
    // The file as it was last read or written.
    struct Stamp {
        std::uint64_t size = 0, time = 0, change = 0, identity = 0;
        bool operator==(const Stamp&) const = default;
    };
    // The start of a section's first body line and the end of that section.
    struct Span {
        bool found = false;
        std::size_t body = 0;
        std::size_t end = 0;
    };

    static std::optional<Stamp> StampOf(const std::filesystem::path& path);  // none: no file
    void Keep(const Stamp& stamp, std::uint64_t seenAt) const;
    // Null when there is no file.
    const std::string* Content() const;
    Span FindSection(std::string_view section) const;
    std::optional<std::string> Lookup(std::string_view section, std::string_view key) const;
    void Store(std::string content);

    std::string path_;
    mutable std::optional<Stamp> stamp_;
    mutable std::string content_;
    // Lower-cased section name -> where its first occurrence lies, for the content above.
    mutable std::map<std::string, Span, std::less<>> sections_;
};

// The integer rule of the settings file: "0x", "0X" or "$" then hexadecimal, else signed
// decimal; none for anything else, the empty text included.
std::optional<std::int32_t> ParseIniInteger(std::string_view text);

// True when an INI line can hold the text: no CR, LF or NUL in it.
bool IsStorableIniText(std::string_view text);

}  // namespace ostv
