/*
 * Decides from a file name alone whether an archive fetched for one patch set may write a file in
 * Patches. Each known set claims its `.ini` and every name that starts with its name and an
 * underscore, without regard to case. The longest claiming set wins. A write is allowed only for
 * the set's own files, or for names no set claims that do not end in `.ini`. The known sets come
 * from the `.ini` files in Patches and from the profiles.
 */
#include "update/SetOwnership.h"

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/ProgramTexts.h"
#include "settings/PatchSet.h"
#include "settings/Profiles.h"

namespace ostv {

namespace {

constexpr std::string_view kSetFileSuffix = ".ini";

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

// Whether `name` is `set`.ini or `set`_...
bool OwnedBy(const std::string& name, const std::string& set)
{
    return EqualsNoCase(name, set + std::string(kSetFileSuffix)) || StartsWithNoCase(name, set + "_");
}

}  // namespace

SetOwnership::SetOwnership(std::string set, std::vector<std::string> knownSets)
    : set_(std::move(set)), sets_(std::move(knownSets))
{
    // Adding the set itself lets it win ownership even when `knownSets` omits it; duplicates do no
    // harm, since only the longest claimant counts.
    sets_.push_back(set_);
}

std::optional<std::string> SetOwnership::Refusal(const std::string& name) const
{
    // The longest name decides: MY_SHARD_map0.pch belongs to MY_SHARD, not to MY.
    const std::string* owner = nullptr;
    for (const std::string& s : sets_)
        if (OwnedBy(name, s) && (!owner || s.size() > owner->size()))
            owner = &s;
    if (owner && EqualsNoCase(*owner, set_))
        return std::nullopt;
    if (owner)
        return Tr(ProgramText::SkipOtherSetFile, {{"owner", *owner}, {"set", set_}});
    // An unclaimed `.ini`, such as NEW.ini, is refused as well, because `.ini` is the form a set's
    // own file takes.
    if (EndsWithNoCase(name, kSetFileSuffix))
        return Tr(ProgramText::SkipOtherSetFileOfSet, {{"set", set_}});
    return std::nullopt;
}

std::vector<std::string> KnownPatchSets(const GameDirectory& dir, const IniFile& settings)
{
    std::vector<std::string> sets;
    for (const DirectoryEntry& e : ListDirectory(dir.PatchesFolder()))
        if (!e.isDirectory && EndsWithNoCase(e.name, kSetFileSuffix) && e.name.size() > kSetFileSuffix.size())
            sets.push_back(e.name.substr(0, e.name.size() - kSetFileSuffix.size()));
    for (int n = 0; n < kMaxProfiles; ++n) {
        const std::string patch = ReadProfile(settings, n).patch;
        if (!patch.empty() && !IsOsiPatchSet(patch))
            sets.push_back(patch);
    }
    return sets;
}

}  // namespace ostv
