// The INI reader and writer on any file: reads never fail on its content, a write of a
// storable value reads back, and an erased section reads as missing.
#include "FuzzSupport.h"
#include "platform/Error.h"
#include "platform/Paths.h"
#include "settings/IniFile.h"

using namespace ostv;

namespace {

// A name that reads back as written: no blanks at its ends, nothing that starts a comment or
// a section, no "=" (keys) or "]" (sections).
bool PlainName(const std::string& s, char stop)
{
    if (s.empty() || !IsStorableIniText(s) || s.find(stop) != std::string::npos)
        return false;
    return s.front() != ' ' && s.front() != '\t' && s.back() != ' ' && s.back() != '\t' && s.front() != ';' &&
           s.front() != '[';
}

bool PlainValue(const std::string& s)
{
    if (!IsStorableIniText(s) || s.size() > IniFile::kMaxValueLength)
        return false;
    if (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.back() == ' ' || s.back() == '\t'))
        return false;
    return s.size() < 2 || !((s.front() == '"' || s.front() == '\'') && s.back() == s.front());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto piece = fuzz::Split(data, size, 4);
    const std::string& section = piece[0];
    const std::string& key = piece[1];
    const std::string& value = piece[2];
    fuzz::Put("ostv.ini", piece[3]);

    IniFile ini(fuzz::ScratchDir() + "ostv.ini");
    const std::string before = ini.ReadString(section, key, "<default>");
    ini.ReadInteger(section, key, 7);
    const std::string other = ini.ReadString("Custom", "PSMap", "<default>");

    try {
        ini.WriteString(section, key, value);
    } catch (const Error&) {
        fuzz::Check(!IsStorableIniText(section) || !IsStorableIniText(key) || !IsStorableIniText(value),
                    "a storable write was refused");
        fuzz::Check(fuzz::Get("ostv.ini") == piece[3], "a refused write changed the file");
        return 0;
    }
    if (PlainName(section, ']') && PlainName(key, '=') && PlainValue(value)) {
        fuzz::Check(ini.ReadString(section, key, "<default>") == value, "a written value does not read back");
        if (!EqualsNoCase(section, "Custom"))
            fuzz::Check(ini.ReadString("Custom", "PSMap", "<default>") == other, "a write changed another section");
        ini.EraseSection(section);
        fuzz::Check(ini.ReadString(section, key, "<default>") == "<default>", "an erased section still reads");
    }
    (void)before;
    fuzz::CheckNoTemporaries();
    return 0;
}
