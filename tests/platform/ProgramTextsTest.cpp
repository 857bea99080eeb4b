/*
 * Checks the program's text table and how its language is chosen. Every entry must have non-empty
 * English and German forms with the same placeholder names, both encodable in Windows-1252.
 * SetProgramLanguage picks the texts, Tr fills the placeholders and returns Windows-1252 bytes,
 * and TrUtf8 returns UTF-8.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ProgramTexts.h"
#include "platform/Windows1252.h"

namespace ostv {
namespace {

// Collects each name between a '{' and the next '}', sorted with repeats dropped, so order and
// repetition do not matter. For example, "{b} {a} {b}" gives a, b. An unclosed '{' ends the
// search.
std::vector<std::string> Placeholders(std::string_view text)
{
    std::vector<std::string> names;
    for (std::size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
        const std::size_t close = text.find('}', open);
        if (close == std::string_view::npos)
            break;
        names.emplace_back(text.substr(open + 1, close - open - 1));
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// A translation that drops or misspells a placeholder loses the file name or the cause it
// stands for; one the core cannot hold would be shown as question marks.
TEST(ProgramTexts, EveryTextHasBothLanguagesWithTheSamePlaceholders)
{
    for (const ProgramTextEntry& e : ProgramTextTable()) {
        SCOPED_TRACE(std::string(e.english));
        EXPECT_FALSE(e.english.empty());
        EXPECT_FALSE(e.german.empty());
        EXPECT_EQ(Placeholders(e.english), Placeholders(e.german));
        EXPECT_TRUE(Utf8ToCp1252(e.english).has_value());
        EXPECT_TRUE(Utf8ToCp1252(e.german).has_value());
    }
}

struct LanguageReset {
    // Sets English back when the test ends, even after a failed assertion, so later tests do not
    // see German.
    ~LanguageReset() { SetProgramLanguage("en"); }
};

TEST(ProgramTexts, ThePacksLanguageChoosesTheTextsAndOthersGetEnglish)
{
    const LanguageReset reset;
    struct Case {
        const char* code;
        const char* text;
    };
    // Only the exact code "de" selects German; "DE", "fr" and the empty code fall back to English.
    // The German literal is split after \xF6 so that the following "ff" is not read as more hex
    // digits.
    for (const Case c : {Case{"de", "Die Datei C:\\x kann nicht ge\xF6" "ffnet werden"},
                         Case{"en", "Cannot open file C:\\x"}, Case{"", "Cannot open file C:\\x"},
                         Case{"fr", "Cannot open file C:\\x"}, Case{"DE", "Cannot open file C:\\x"}}) {
        SetProgramLanguage(c.code);
        EXPECT_EQ(Tr(ProgramText::CannotOpenFile, {{"file", "C:\\x"}}), c.text) << c.code;
    }
    // The command line's texts in UTF-8, each placeholder filled wherever it stands.
    SetProgramLanguage("de");
    // TrUtf8 fills all three placeholders in their German positions, and the result is UTF-8.
    EXPECT_EQ(TrUtf8(ProgramText::ProfileNameAmbiguous, {{"name", "Café"}, {"first", "2"}, {"second", "3"}}),
              "der Name \"Café\" gehört zu mehr als einem Profil (2 und 3); geben Sie stattdessen die Nummer an");
    EXPECT_EQ(Tr(ProgramText::TooManyProfiles, {{"count", "30"}}),
              "Es kann nicht mehr als 30 Profile geben: das Hauptfenster hat nur f\xFCr 30 Profile einen Knopf.");
}

}  // namespace
}  // namespace ostv
