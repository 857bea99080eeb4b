/*
 * Reads JSON text into a JsonValue tree with a recursive-descent Parser and writes a tree back as
 * indented text. Parser walks a string_view with a single byte offset, pos_, which every error
 * message reports. Value picks the object, array, string, literal or number reader by the first
 * byte, and each reader leaves pos_ just past what it consumed. Numbers keep their spelling and
 * object members stay an ordered vector, so Write reproduces both, and Find and Set work on that
 * vector by name.
 */
#include "platform/Json.h"

#include <cstdint>

namespace ostv {

JsonValue::JsonValue() = default;
JsonValue::JsonValue(const JsonValue&) = default;
JsonValue::JsonValue(JsonValue&&) noexcept = default;
JsonValue& JsonValue::operator=(const JsonValue&) = default;
JsonValue& JsonValue::operator=(JsonValue&&) noexcept = default;
JsonValue::~JsonValue() = default;

namespace {

// The top-level value has depth 0 and each array or object passes one more to its elements; Value
// refuses any depth above this, which bounds the parser's recursion.
constexpr int kMaxDepth = 256;

// Encodes one code point as UTF-8 in one to four bytes; for example 0xE9 gives 0xC3 0xA9. Callers
// pass no surrogate and nothing above 0x10FFFF.
void AppendUtf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

class Parser {
public:
    explicit Parser(std::string_view text) : s_(text)
    {
        // pos_ starts past the byte order mark, so the offsets in error messages still count its
        // three bytes.
        if (s_.substr(0, 3) == "\xEF\xBB\xBF")
            pos_ = 3;
    }

    JsonValue Document()
    {
        JsonValue v = Value(0);
        SkipBlanks();
        // Only blanks may follow the value; "1 2" fails at the offset of the 2.
        if (pos_ != s_.size())
            Fail("the end of the text after the value");
        return v;
    }

private:
    [[noreturn]] void Fail(const std::string& expected) const
    {
        throw JsonError("not valid JSON at byte " + std::to_string(pos_) + ": expected " + expected);
    }

    void SkipBlanks()
    {
        // Only the four JSON whitespace characters count; other control bytes stop the skip and
        // then fail where a token is expected.
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
            ++pos_;
    }

    // Skips blanks itself, so the readers need not skip before punctuation.
    bool Take(char c)
    {
        SkipBlanks();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    void Expect(char c)
    {
        if (!Take(c))
            Fail(std::string("'") + c + "'");
    }

    bool TakeWord(std::string_view word)
    {
        // What follows the word is not checked here: "truex" yields true, and the 'x' then fails
        // at the next Take or at the end check in Document.
        if (s_.substr(pos_, word.size()) != word)
            return false;
        pos_ += word.size();
        return true;
    }

    JsonValue Value(int depth)
    {
        if (depth > kMaxDepth)
            Fail("less nesting");
        SkipBlanks();
        if (pos_ >= s_.size())
            Fail("a value");
        const char c = s_[pos_];
        if (c == '{')
            return ObjectValue(depth);
        if (c == '[')
            return ArrayValue(depth);
        if (c == '"')
            return JsonValue::String(StringText());
        if (TakeWord("true"))
            return JsonValue::Bool(true);
        if (TakeWord("false"))
            return JsonValue::Bool(false);
        if (TakeWord("null"))
            return {};
        // Anything else goes to NumberText, which fails with "a value" when no digit follows, as
        // for "x", "-" or "+1".
        return JsonValue::Number(NumberText());
    }

    JsonValue ObjectValue(int depth)
    {
        JsonValue v = JsonValue::Object();
        // Steps over the '{' that Value has already seen.
        ++pos_;
        if (Take('}'))
            return v;
        do {
            SkipBlanks();
            if (pos_ >= s_.size() || s_[pos_] != '"')
                Fail("a member name");
            std::string name = StringText();
            Expect(':');
            // Duplicate names are kept in their order; Find then returns the first of them.
            v.members.emplace_back(std::move(name), Value(depth + 1));
        } while (Take(','));
        Expect('}');
        return v;
    }

    JsonValue ArrayValue(int depth)
    {
        JsonValue v;
        // No factory exists for arrays, so the kind is set directly.
        v.kind = JsonValue::Kind::Array;
        ++pos_;
        if (Take(']'))
            return v;
        // A trailing comma, as in "[1,]", makes Value meet ']' and fail in NumberText with "a
        // value".
        do
            v.items.push_back(Value(depth + 1));
        while (Take(','));
        Expect(']');
        return v;
    }

    std::uint32_t Hex4()
    {
        // Checks that four bytes remain before reading any, so a short escape at the end of the
        // text fails with this message.
        if (pos_ + 4 > s_.size())
            Fail("four hexadecimal digits");
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = s_[pos_++];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= static_cast<std::uint32_t>(c - 'A' + 10);
            else
                Fail("a hexadecimal digit");
        }
        return v;
    }

    std::string StringText()
    {
        ++pos_;  // the opening quote
        std::string out;
        while (true) {
            if (pos_ >= s_.size())
                Fail("the end of the string");
            const char c = s_[pos_];
            if (c == '"') {
                ++pos_;
                return out;
            }
            // Bytes from 0x80 up pass through unchanged; they are not checked as UTF-8.
            if (static_cast<unsigned char>(c) < 0x20)
                Fail("no control character in a string");
            ++pos_;
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (pos_ >= s_.size())
                Fail("an escape");
            const char e = s_[pos_++];
            switch (e) {
            case '"': out.push_back('"'); break;
            case '\\': out.push_back('\\'); break;
            case '/': out.push_back('/'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'u': {
                std::uint32_t u = Hex4();
                if (u >= 0xD800 && u < 0xDC00 && s_.substr(pos_, 2) == "\\u") {
                    const std::size_t back = pos_;
                    pos_ += 2;
                    const std::uint32_t low = Hex4();
                    if (low >= 0xDC00 && low < 0xE000)
                        u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                    else
                        pos_ = back;
                }
                // A surrogate without its partner has no UTF-8 form.
                AppendUtf8(out, u >= 0xD800 && u < 0xE000 ? 0xFFFD : u);
                break;
            }
            default:
                // Steps back so the error offset points at the escape letter, not past it.
                --pos_;
                Fail("a valid escape");
            }
        }
    }

    std::string NumberText()
    {
        const std::size_t start = pos_;
        auto digits = [&] {
            const std::size_t from = pos_;
            while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9')
                ++pos_;
            return pos_ - from;
        };
        if (pos_ < s_.size() && s_[pos_] == '-')
            ++pos_;
        // A leading 0 takes no further digits, so "01" reads as "0" and the 1 then fails in the
        // caller.
        if (pos_ < s_.size() && s_[pos_] == '0')
            ++pos_;
        else if (digits() == 0)
            Fail("a value");
        if (pos_ < s_.size() && s_[pos_] == '.') {
            ++pos_;
            if (digits() == 0)
                Fail("a digit after the decimal point");
        }
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-'))
                ++pos_;
            if (digits() == 0)
                Fail("a digit of the exponent");
        }
        // The spelling is returned unchanged, so "1.50" or "1E+3" is written back exactly as read.
        return std::string(s_.substr(start, pos_ - start));
    }

    std::string_view s_;
    std::size_t pos_ = 0;
};

void WriteString(std::string& out, const std::string& s)
{
    static const char* hex = "0123456789abcdef";
    out.push_back('"');
    for (const char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                out.push_back(hex[(c >> 4) & 0xF]);
                out.push_back(hex[c & 0xF]);
            } else {
                out.push_back(c);
            }
        }
    }
    out.push_back('"');
}

void Write(std::string& out, const JsonValue& v, int depth)
{
    // indent prefixes each element one level deeper; closing puts the bracket back at the current
    // level, so depth 1 gives four blanks before elements and two before the bracket.
    const std::string indent(static_cast<std::size_t>(depth + 1) * 2, ' ');
    const std::string closing(static_cast<std::size_t>(depth) * 2, ' ');
    switch (v.kind) {
    case JsonValue::Kind::Null: out += "null"; break;
    case JsonValue::Kind::Bool: out += v.boolean ? "true" : "false"; break;
    case JsonValue::Kind::Number: out += v.text; break;
    case JsonValue::Kind::String: WriteString(out, v.text); break;
    case JsonValue::Kind::Array:
        if (v.items.empty()) {
            out += "[]";
            break;
        }
        out += "[\n";
        for (std::size_t i = 0; i < v.items.size(); ++i) {
            out += indent;
            Write(out, v.items[i], depth + 1);
            // Every element but the last is followed by a comma.
            out += i + 1 < v.items.size() ? ",\n" : "\n";
        }
        out += closing + "]";
        break;
    case JsonValue::Kind::Object:
        if (v.members.empty()) {
            out += "{}";
            break;
        }
        out += "{\n";
        for (std::size_t i = 0; i < v.members.size(); ++i) {
            out += indent;
            WriteString(out, v.members[i].first);
            out += ": ";
            Write(out, v.members[i].second, depth + 1);
            out += i + 1 < v.members.size() ? ",\n" : "\n";
        }
        out += closing + "}";
        break;
    }
}

}  // namespace

JsonValue JsonValue::Bool(bool b)
{
    JsonValue v;
    v.kind = Kind::Bool;
    v.boolean = b;
    return v;
}

JsonValue JsonValue::Number(std::string spelling)
{
    JsonValue v;
    v.kind = Kind::Number;
    v.text = std::move(spelling);
    return v;
}

JsonValue JsonValue::String(std::string utf8)
{
    JsonValue v;
    v.kind = Kind::String;
    v.text = std::move(utf8);
    return v;
}

JsonValue JsonValue::Object()
{
    JsonValue v;
    v.kind = Kind::Object;
    return v;
}

const JsonValue* JsonValue::Find(std::string_view name) const
{
    // Linear search in member order, so among duplicates the first wins, matching what the parser
    // keeps.
    for (const auto& [key, value] : members)
        if (key == name)
            return &value;
    return nullptr;
}

void JsonValue::Set(std::string_view name, JsonValue value)
{
    bool placed = false;
    // The first member of that name is overwritten in place and keeps its position; every later
    // one is erased. For members a, b, a, Set("a", x) leaves a = x, b.
    for (auto it = members.begin(); it != members.end();) {
        if (it->first != name) {
            ++it;
        } else if (!placed) {
            it->second = std::move(value);
            placed = true;
            ++it;
        } else {
            it = members.erase(it);
        }
    }
    if (!placed)
        members.emplace_back(std::string(name), std::move(value));
}

JsonValue ParseJson(std::string_view text) { return Parser(text).Document(); }

std::string WriteJson(const JsonValue& value)
{
    std::string out;
    Write(out, value, 0);
    // Ends the text with a line break, after the closing bracket or a bare scalar alike.
    out.push_back('\n');
    return out;
}

}  // namespace ostv
