#pragma once
// A temporary client directory with the progress model and settings of one launch.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "patch/PatchEngine.h"
#include "progress/Gauge.h"
#include "progress/MessageList.h"
#include "progress/Progress.h"
#include "settings/IniFile.h"

namespace ostv::test {

inline std::string U32(std::uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>(v >> (8 * i));
    return s;
}

inline std::uint32_t At32(const std::string& s, std::size_t pos)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(s.at(pos + i));
    return v;
}

// `n` bytes that differ with `seed`.
inline std::string Bytes(std::size_t n, unsigned seed)
{
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 131 + seed * 17 + (i >> 8)) & 0xFF);
    return s;
}

// A whole file in large reads (the fixtures' Read goes byte by byte, too slow for 77 MB).
inline std::string Slurp(const std::filesystem::path& path)
{
    std::string out;
    std::FILE* f = std::fopen(path.string().c_str(), "rb");
    if (!f)
        return "<missing>";
    out.resize(std::filesystem::file_size(path));
    const std::size_t got = std::fread(out.data(), 1, out.size(), f);
    std::fclose(f);
    out.resize(got);
    return out;
}

struct Client {
    TempDir dir;
    RecordingView view;
    MessageList box{&view};
    Gauge gauge{&view};
    NameTexts texts;
    Progress progress{box, gauge, texts};
    IniFile settings{dir.Root() + "ostv.ini"};
    std::optional<IniFile> patchSet;

    // A run for patch set `name` (its file Patches\<name>.ini with the given [Custom] lines).
    PatchRun Run(const std::string& name, const std::string& customLines = "", const std::string& shard = "Shard")
    {
        if (name == "<OSI>")
            return PatchRun{GameDirectory(dir.Root()), settings, progress, name, nullptr, shard};
        dir.Write("Patches/" + name + ".ini", "[Custom]\r\n" + customLines);
        patchSet.emplace(dir.Root() + "Patches/" + name + ".ini");
        return PatchRun{GameDirectory(dir.Root()), settings, progress, name, &*patchSet, shard};
    }

    std::string Big(std::string_view rel) const { return Slurp(dir.Path(rel)); }
    std::string Tag(const std::string& key) const { return settings.ReadString("Custom", key, "<none>"); }
    const std::vector<std::string>& Lines() const { return box.Lines(); }

    // Files in the directory tree that the program did not put there (left-over temporaries).
    std::vector<std::string> HiddenFiles() const
    {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir.Root()))
            if (e.path().filename().string().front() == '.')
                out.push_back(e.path().string());
        return out;
    }
};

}  // namespace ostv::test
