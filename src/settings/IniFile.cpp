#include "settings/IniFile.h"

#include <vector>

#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace ostv {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (IsBlank(s.front()) || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// One physical line of the file, its line break included (none on a last line without one).
struct Line {
    std::string_view text;  // without the line break
    std::size_t begin = 0;  // offset of the line in the file
    std::size_t end = 0;    // offset after its line break
};

std::vector<Line> SplitLines(std::string_view content)
{
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < content.size()) {
        const std::size_t lf = content.find('\n', pos);
        const std::size_t stop = lf == std::string_view::npos ? content.size() : lf;
        std::string_view text = content.substr(pos, stop - pos);
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        const std::size_t next = lf == std::string_view::npos ? content.size() : lf + 1;
        lines.push_back({text, pos, next});
        pos = next;
    }
    return lines;
}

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
    return Trim(line);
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
    return KeyLine{Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))};
}

std::string CleanValue(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    // What the profile functions hand back is a C string.
    const std::size_t nul = value.find('\0');
    if (nul != std::string_view::npos)
        value = value.substr(0, nul);
    if (value.size() > IniFile::kMaxValueLength)
        value = value.substr(0, IniFile::kMaxValueLength);
    return std::string(value);
}

// Where a section starts and ends in the lines: [header, end).
struct SectionSpan {
    std::size_t header;
    std::size_t end;
};

std::vector<SectionSpan> FindSections(const std::vector<Line>& lines, std::string_view section)
{
    std::vector<SectionSpan> spans;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = SectionName(lines[i].text);
        if (!name)
            continue;
        if (!spans.empty() && spans.back().end == lines.size())
            spans.back().end = i;
        if (EqualsNoCase(*name, section))
            spans.push_back({i, lines.size()});
    }
    return spans;
}

std::string Cut(std::string_view s)
{
    const std::size_t nul = s.find('\0');
    return std::string(nul == std::string_view::npos ? s : s.substr(0, nul));
}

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

std::optional<std::string> IniFile::Lookup(std::string_view section, std::string_view key) const
{
    const auto content = ReadWholeFile(path_);
    if (!content)
        return std::nullopt;
    const std::vector<Line> lines = SplitLines(*content);
    const auto spans = FindSections(lines, section);
    if (spans.empty())
        return std::nullopt;
    for (std::size_t i = spans.front().header + 1; i < spans.front().end; ++i) {
        const auto kv = ParseKeyLine(lines[i].text);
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

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    const std::string content = ReadWholeFile(path_).value_or(std::string());
    const std::vector<Line> lines = SplitLines(content);
    const std::string newLine = Cut(key) + "=" + Cut(value) + "\r\n";
    const auto spans = FindSections(lines, section);

    std::string out;
    out.reserve(content.size() + newLine.size() + section.size() + 4);
    auto endsOpen = [&] { return !out.empty() && out.back() != '\n'; };

    if (spans.empty()) {
        out = content;
        if (endsOpen())
            out += "\r\n";
        // Appended piece by piece: g++ 12 -O2 warns falsely (-Wrestrict) on the chained form.
        out += '[';
        out += Cut(section);
        out += "]\r\n";
        out += newLine;
        Store(out);
        return;
    }

    const SectionSpan span = spans.front();
    std::size_t replace = lines.size();
    std::size_t lastFilled = span.header;
    for (std::size_t i = span.header + 1; i < span.end; ++i) {
        if (!Trim(lines[i].text).empty())
            lastFilled = i;
        const auto kv = ParseKeyLine(lines[i].text);
        if (kv && EqualsNoCase(kv->key, key)) {
            replace = i;
            break;
        }
    }

    if (replace != lines.size()) {
        // The key keeps the name it has in the file, as with WritePrivateProfileString.
        out.append(content, 0, lines[replace].begin);
        out += Cut(ParseKeyLine(lines[replace].text)->key) + "=" + Cut(value) + "\r\n";
        out.append(content, lines[replace].end);
    } else {
        // After the section's last line that is not blank, so that blank lines between
        // sections stay where they are.
        out.append(content, 0, lines[lastFilled].end);
        if (endsOpen())
            out += "\r\n";
        out += newLine;
        out.append(content, lines[lastFilled].end);
    }
    Store(out);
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
    const auto content = ReadWholeFile(path_);
    if (!content)
        return;
    const std::vector<Line> lines = SplitLines(*content);
    const auto spans = FindSections(lines, section);
    if (spans.empty())
        return;
    std::string out;
    std::size_t from = 0;
    for (const SectionSpan& s : spans) {
        out.append(*content, from, lines[s.header].begin - from);
        from = s.end < lines.size() ? lines[s.end].begin : content->size();
    }
    out.append(*content, from);
    Store(out);
}

void IniFile::Store(const std::string& content)
{
    // The settings file holds the account passwords: a new file is the owner's alone.
    try {
        AtomicFile file(path_, 0600);
        file.Write(content);
        file.Commit();
    } catch (const Error&) {
        throw UnableToWrite(path_);
    }
}

}  // namespace ostv
