// The update information file as the auto-update reads it, from any bytes: every read
// gives a value or its default and never fails on the content.
#include "FuzzSupport.h"
#include "settings/IniFile.h"

using namespace ostv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Put("Patches/ostvupdt.inf", std::string_view(reinterpret_cast<const char*>(data), size));
    const IniFile info(fuzz::ScratchDir() + "Patches/ostvupdt.inf");
    for (const char* key : {"Version", "BaseVersion"}) {
        const std::string text = info.ReadString("AutoUpdate", key, "");
        const std::int32_t value = info.ReadInteger("AutoUpdate", key, 0);
        fuzz::Check(value == ParseIniInteger(text).value_or(0), "an integer reads other than its text");
    }
    for (const char* key : {"Datafile", "BaseDatafile"}) {
        const std::string url = info.ReadString("AutoUpdate", key, "");
        fuzz::Check(url.size() <= IniFile::kMaxValueLength && IsStorableIniText(url), "a value holds a line break");
    }
    return 0;
}
