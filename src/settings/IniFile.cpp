#include "settings/IniFile.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/Paths.h"
#include "platform/ProgramTexts.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <time.h>
#endif

namespace fs = std::filesystem;

namespace ostv {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Names and values count up to a NUL, as the profile functions hand them over as C strings;
// the rest of the line is still read (a "=" after the NUL splits it).
std::string_view UpToNul(std::string_view s)
{
    const std::size_t nul = s.find('\0');
    return nul == std::string_view::npos ? s : s.substr(0, nul);
}

// One physical line: CR LF, LF or a lone CR ends it, as the profile functions read it.
struct Line {
    std::string_view text;  // without the line break
    std::size_t begin = 0;  // offset of the line in the file
    std::size_t end = 0;    // offset after its line break
};

// Walks the lines of [from, to) without keeping them, so that memory stays that of the file.
class Lines {
public:
    Lines(std::string_view content, std::size_t from, std::size_t to) : content_(content), pos_(from), to_(to) {}

    bool Next(Line& line)
    {
        if (pos_ >= to_)
            return false;
        const char* const data = content_.data();
        std::size_t stop = pos_;
        while (stop < to_ && data[stop] != '\n' && data[stop] != '\r')
            ++stop;
        std::size_t next = stop;
        if (next < to_)
            next += (data[next] == '\r' && next + 1 < to_ && data[next + 1] == '\n') ? 2 : 1;
        line = {content_.substr(pos_, stop - pos_), pos_, next};
        pos_ = next;
        return true;
    }

private:
    std::string_view content_;
    std::size_t pos_;
    std::size_t to_;
};

// The name of a section line, or none for any other line.
std::optional<std::string_view> SectionName(std::string_view line)
{
    line = Trim(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    line.remove_prefix(1);
    const std::size_t close = line.find(']');
    if (close != std::string_view::npos)
        line = line.substr(0, close);
    return UpToNul(Trim(line));
}

struct KeyLine {
    std::string_view key;
    std::string_view value;
};

std::optional<KeyLine> ParseKeyLine(std::string_view line)
{
    line = Trim(line);
    if (line.empty() || line.front() == ';' || line.front() == '[')
        return std::nullopt;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return KeyLine{UpToNul(Trim(line.substr(0, eq))), UpToNul(Trim(line.substr(eq + 1)))};
}

std::string CleanValue(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    if (value.size() > IniFile::kMaxValueLength)
        value = value.substr(0, IniFile::kMaxValueLength);
    return std::string(value);
}

// Where the section lines of `section` stand: [header begin, section end) for each.
template <typename Visit>
void ForEachSection(std::string_view content, std::string_view section, Visit visit)
{
    Lines lines(content, 0, content.size());
    Line line;
    std::optional<std::size_t> open;  // header begin of the matching section being walked
    std::size_t openBody = 0;
    while (lines.Next(line)) {
        const auto name = SectionName(line.text);
        if (!name)
            continue;
        if (open && !visit(*open, openBody, line.begin))
            return;
        open.reset();
        if (EqualsNoCase(*name, section)) {
            open = line.begin;
            openBody = line.end;
        }
    }
    if (open)
        visit(*open, openBody, content.size());
}

// The content without the ranges that `select` cuts from each occurrence of the section;
// none when it cuts nothing.
template <typename Select>
std::optional<std::string> CutFromSections(std::string_view content, std::string_view section, Select select)
{
    std::string out;
    std::size_t from = 0;
    bool any = false;
    const auto cut = [&](std::size_t begin, std::size_t end) {
        out.append(content, from, begin - from);
        from = end;
        any = true;
    };
    ForEachSection(content, section, [&](std::size_t header, std::size_t body, std::size_t end) {
        select(header, body, end, cut);
        return true;
    });
    if (!any)
        return std::nullopt;
    out.append(content, from);
    return out;
}

// The clock of file times, and how recent a file time must be for a change within the same
// tick of the file system's clock to go unseen (it then is read again at the next read).
#ifdef _WIN32
std::uint64_t FileClockNow()
{
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    return (std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime;
}
constexpr std::uint64_t kUnsureWindow = 1000000;  // 100 ms in 100 ns units
#else
std::uint64_t FileClockNow()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u + static_cast<std::uint64_t>(now.tv_nsec);
}
constexpr std::uint64_t kUnsureWindow = 100000000;  // 100 ms in ns
#endif

Error UnstorableText(const std::string& path)
{
    return Error(Tr(ProgramText::UnableToWriteLineBreak, {{"file", path}}));
}

bool EndsOpen(const std::string& s) { return !s.empty() && s.back() != '\n' && s.back() != '\r'; }

}  // namespace

std::optional<std::int32_t> ParseIniInteger(std::string_view text)
{
    std::size_t prefix = 0;
    if (text.starts_with("0x") || text.starts_with("0X"))
        prefix = 2;
    else if (text.starts_with("$"))
        prefix = 1;

    if (prefix != 0) {
        const std::string_view digits = text.substr(prefix);
        if (digits.empty() || digits.size() > 8)
            return std::nullopt;
        std::uint32_t v = 0;
        for (char c : digits) {
            int d;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else return std::nullopt;
            v = (v << 4) | static_cast<std::uint32_t>(d);
        }
        return static_cast<std::int32_t>(v);
    }

    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    std::int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
        if (v > 2147483648LL)
            return std::nullopt;
    }
    if (negative)
        v = -v;
    if (v > 2147483647LL)
        return std::nullopt;
    return static_cast<std::int32_t>(v);
}

bool IsStorableIniText(std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos; }

std::optional<IniFile::Stamp> IniFile::StampOf(const fs::path& p)
{
    Stamp stamp;
#ifdef _WIN32
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(p.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    stamp.size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    stamp.time = (std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
    stamp.change = (std::uint64_t{data.ftCreationTime.dwHighDateTime} << 32) | data.ftCreationTime.dwLowDateTime;
#else
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    auto nanoseconds = [](const timespec& t) {
        return static_cast<std::uint64_t>(t.tv_sec) * 1000000000u + static_cast<std::uint64_t>(t.tv_nsec);
    };
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    stamp.time = nanoseconds(st.st_mtim);
    stamp.change = nanoseconds(st.st_ctim);
    stamp.identity = static_cast<std::uint64_t>(st.st_ino) ^ (static_cast<std::uint64_t>(st.st_dev) << 48);
#endif
    return stamp;
}

const std::string* IniFile::Content() const
{
    const fs::path p = Locate(path_);
    const auto now = StampOf(p);
    if (!now) {
        stamp_.reset();
        return nullptr;
    }
    const Stamp& stamp = *now;
    if (stamp_ && *stamp_ == stamp)
        return &content_;
    const std::uint64_t readAt = FileClockNow();

    // An existing file that cannot be read is an error: taken as empty, the next write would
    // replace it with that one key.
    std::FILE* f = OpenFile(p, "rb");
    if (!f)
        throw CannotOpen(path_);
    std::string data;
    data.resize(static_cast<std::size_t>(stamp.size));
    std::size_t got = std::fread(data.data(), 1, data.size(), f);
    data.resize(got);
    // The file may have grown since its size was taken.
    char more[1 << 16];
    while (got != 0 && (got = std::fread(more, 1, sizeof more, f)) > 0)
        data.append(more, got);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed)
        throw CannotOpen(path_);

    content_ = std::move(data);
    sections_.clear();
    Keep(stamp, readAt);
    return &content_;
}

IniFile::Span IniFile::FindSection(std::string_view section) const
{
    const std::string folded = ToLowerAscii(std::string(section));
    const auto known = sections_.find(folded);
    if (known != sections_.end())
        return known->second;
    Span span;
    ForEachSection(content_, section, [&](std::size_t, std::size_t body, std::size_t end) {
        span = Span{true, body, end};
        return false;  // only the first section of a name counts
    });
    sections_.emplace(folded, span);
    return span;
}

std::optional<std::string> IniFile::Lookup(std::string_view section, std::string_view key) const
{
    if (!Content())
        return std::nullopt;
    const Span span = FindSection(section);
    if (!span.found)
        return std::nullopt;
    Lines lines(content_, span.body, span.end);
    Line line;
    while (lines.Next(line)) {
        const auto kv = ParseKeyLine(line.text);
        if (kv && EqualsNoCase(kv->key, key))
            return CleanValue(kv->value);
    }
    return std::nullopt;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const
{
    if (auto v = Lookup(section, key))
        return std::move(*v);
    return std::string(def);
}

std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key, std::int32_t def) const
{
    const auto v = Lookup(section, key);
    if (!v)
        return def;
    return ParseIniInteger(*v).value_or(def);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

std::vector<std::pair<std::string, std::string>> IniFile::Entries(std::string_view section) const
{
    std::vector<std::pair<std::string, std::string>> out;
    if (!Content())
        return out;
    const Span span = FindSection(section);
    if (!span.found)
        return out;
    Lines lines(content_, span.body, span.end);
    Line line;
    while (lines.Next(line)) {
        const auto kv = ParseKeyLine(line.text);
        if (!kv || kv->key.empty())
            continue;
        bool seen = false;
        for (const auto& [key, value] : out)
            seen = seen || EqualsNoCase(key, kv->key);
        if (!seen)
            out.emplace_back(std::string(kv->key), CleanValue(kv->value));
    }
    return out;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    // A line break would end the line early and open a section of the value's choosing.
    if (!IsStorableIniText(section) || !IsStorableIniText(key) || !IsStorableIniText(value))
        throw UnstorableText(path_);

    const std::string* existing = Content();
    const std::string_view content = existing ? std::string_view(*existing) : std::string_view();
    const Span span = existing ? FindSection(section) : Span{};

    std::string out;
    out.reserve(content.size() + key.size() + value.size() + section.size() + 8);

    if (!span.found) {
        out = content;
        if (EndsOpen(out))
            out += "\r\n";
        out += '[';
        out += section;
        out += "]\r\n";
        out += key;
        out += '=';
        out += value;
        out += "\r\n";
        Store(std::move(out));
        return;
    }

    // The key's line, or where a new key goes: after the section's last line that is not
    // blank, so that blank lines between sections stay where they are.
    std::optional<Line> found;
    std::size_t insertAt = span.body;
    Lines lines(content, span.body, span.end);
    Line line;
    while (lines.Next(line)) {
        if (!Trim(line.text).empty())
            insertAt = line.end;
        const auto kv = ParseKeyLine(line.text);
        if (kv && EqualsNoCase(kv->key, key)) {
            found = line;
            break;
        }
    }

    if (found) {
        // The key keeps the name it has in the file, as with WritePrivateProfileString.
        out.append(content, 0, found->begin);
        out += ParseKeyLine(found->text)->key;
        out += '=';
        out += value;
        out += "\r\n";
        out.append(content, found->end);
    } else {
        out.append(content, 0, insertAt);
        if (EndsOpen(out))
            out += "\r\n";
        out += key;
        out += '=';
        out += value;
        out += "\r\n";
        out.append(content, insertAt);
    }
    Store(std::move(out));
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value)
{
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

void IniFile::EraseSection(std::string_view section)
{
    if (!Content())
        return;
    auto wholeSection = [](std::size_t header, std::size_t, std::size_t end, const auto& cut) { cut(header, end); };
    if (auto out = CutFromSections(content_, section, wholeSection))
        Store(std::move(*out));
}

void IniFile::EraseKey(std::string_view section, std::string_view key)
{
    if (!Content())
        return;
    const std::string_view content = content_;
    auto keyLines = [&](std::size_t, std::size_t body, std::size_t end, const auto& cut) {
        Lines lines(content, body, end);
        Line line;
        while (lines.Next(line))
            if (const auto kv = ParseKeyLine(line.text); kv && EqualsNoCase(kv->key, key))
                cut(line.begin, line.end);
    };
    if (auto out = CutFromSections(content, section, keyLines))
        Store(std::move(*out));
}

void IniFile::Store(std::string content)
{
    // The rename would replace a read-only file, or one that belongs to somebody else.
    if (IsWriteProtected(Locate(path_)))
        throw UnableToWrite(path_);
    // The settings file holds the account passwords: a new file is the owner's alone.
    try {
        AtomicFile file(path_, 0600);
        file.Write(content);
        file.Commit();
    } catch (const Error&) {
        throw UnableToWrite(path_);
    }
    // What was just written is what the next read finds, unless the file changes again.
    const std::uint64_t writtenAt = FileClockNow();
    content_ = std::move(content);
    sections_.clear();
    stamp_.reset();
    if (const auto stamp = StampOf(Locate(path_)))
        Keep(*stamp, writtenAt);
}

void IniFile::Keep(const Stamp& stamp, std::uint64_t seenAt) const
{
    // A file changed within the last tick of the clock could change again without a new time.
    if (stamp.time + kUnsureWindow < seenAt)
        stamp_ = stamp;
    else
        stamp_.reset();
}

}  // namespace ostv
