// The JSON reader and writer: a file read and written back keeps its members' order, its
// numbers' spelling and every string; broken text is refused with its place.
#include <gtest/gtest.h>

#include "platform/Json.h"

namespace ostv {
namespace {

TEST(JsonTest, WrittenBackAsRead)
{
    // Already in the writer's layout, so the round trip must give the same bytes.
    const std::string text = "{\n"
                             "  \"username\": \"hero\",\n"
                             "  \"port\": 2593,\n"
                             "  \"fps\": 6.0e1,\n"
                             "  \"plugins\": [\n"
                             "    \"./Assistant/Razor.dll\",\n"
                             "    null\n"
                             "  ],\n"
                             "  \"window\": {\n"
                             "    \"x\": -10,\n"
                             "    \"maximized\": false\n"
                             "  },\n"
                             "  \"empty\": {},\n"
                             "  \"none\": [],\n"
                             "  \"text\": \"tab\\t quote\\\" back\\\\ nl\\n \\u0001 caf\xC3\xA9\"\n"
                             "}\n";
    EXPECT_EQ(WriteJson(ParseJson(text)), text);
}

TEST(JsonTest, EscapesAndBlanksAreReadAsTheirCharacters)
{
    const JsonValue v = ParseJson("\xEF\xBB\xBF { \"a\\/b\" :\t\"\\u00e9\\ud83d\\ude00\\ud800x\" , \"n\":0 }\r\n");
    ASSERT_EQ(v.kind, JsonValue::Kind::Object);
    ASSERT_EQ(v.members.size(), 2u);
    EXPECT_EQ(v.members[0].first, "a/b");
    // A lone surrogate has no UTF-8 form and becomes U+FFFD.
    EXPECT_EQ(v.members[0].second.text, "\xC3\xA9\xF0\x9F\x98\x80\xEF\xBF\xBDx");
    // Numbers are kept as their text, so 0 reads back as "0".
    EXPECT_EQ(v.Find("n")->text, "0");
}

TEST(JsonTest, SetReplacesEveryDuplicateOrAppends)
{
    JsonValue v = ParseJson(R"({"password": "a", "ip": "x", "password": "b"})");
    // Both "password" members take the new value in place, keeping member order. A name not yet
    // present, such as "port", is appended at the end.
    v.Set("password", JsonValue::String("new"));
    v.Set("port", JsonValue::Number("2593"));
    EXPECT_EQ(WriteJson(v), "{\n  \"password\": \"new\",\n  \"ip\": \"x\",\n  \"port\": 2593\n}\n");
}

TEST(JsonTest, BrokenTextIsRefusedWithItsPlace)
{
    struct Case {
        const char* text;
        const char* message;
    };
    // Places are zero-based byte offsets. In {"a": 1,} byte 8 is the closing brace where a name
    // was due. In {"a": 01} the number ends after 0, so the 1 at byte 7 stands where '}' was
    // expected. A cut-off literal like tru and a comment are both refused at their first byte.
    const Case cases[] = {
        {"", "byte 0: expected a value"},
        {"{\"a\": 1,}", "byte 8: expected a member name"},
        {"{\"a\" 1}", "byte 5: expected ':'"},
        {"[1 2]", "byte 3: expected ']'"},
        {"{\"a\": 01}", "byte 7: expected '}'"},
        {"\"open", "byte 5: expected the end of the string"},
        {"\"a\nb\"", "byte 2: expected no control character in a string"},
        {"\"\\x\"", "byte 2: expected a valid escape"},
        {"1.", "byte 2: expected a digit after the decimal point"},
        {"tru", "byte 0: expected a value"},
        {"{} {}", "byte 3: expected the end of the text after the value"},
        {"// comment\n{}", "byte 0: expected a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            ParseJson(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const JsonError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("not valid JSON at ") + c.message);
        }
    }
}

TEST(JsonTest, DeepNestingIsRefusedNotOverflowed)
{
    // 200 levels of nested arrays are read, while 100000 opening brackets give a JsonError instead
    // of exhausting the stack.
    EXPECT_NO_THROW(ParseJson(std::string(200, '[') + std::string(200, ']')));
    EXPECT_THROW(ParseJson(std::string(100000, '[')), JsonError);
}

}  // namespace
}  // namespace ostv
