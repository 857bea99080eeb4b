#pragma once
// Which patch set a file in Patches belongs to, by its name: `<SET>.ini` and `<SET>_...`
// are the set's own. An archive fetched for one set may write only that set's files and
// files that no other set owns, so that one shard can never rewrite another shard's set.
#include <optional>
#include <string>
#include <vector>

#include "settings/GameDirectory.h"
#include "settings/IniFile.h"

namespace ostv {

class SetOwnership {
public:
    // `set` is the set the archive was fetched for; `knownSets` every set the player has.
    SetOwnership(std::string set, std::vector<std::string> knownSets);

    // Why an archive of the set must not write the file `name`, or none when it may.
    std::optional<std::string> Refusal(const std::string& name) const;

private:
    std::string set_;
    std::vector<std::string> sets_;  // the known sets and the set itself
};

// The sets the player has: a `<SET>.ini` in Patches or a profile naming it.
std::vector<std::string> KnownPatchSets(const GameDirectory& dir, const IniFile& settings);

}  // namespace ostv
