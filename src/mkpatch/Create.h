#pragma once
// `ostv-mkpatch create`: a patch set from an original and a modified client directory.
#include <ostream>
#include <string>

namespace ostv::mkpatch {

struct CreateOptions {
    std::string originalDir;
    std::string modifiedDir;
    std::string name;
    std::string outDir;
    std::string shardName;  // empty: the set's name
    std::string ip;         // "HOST,PORT" or empty
    std::string version;
};

// Throws ostv::Error for a refused option, a missing or damaged input or a failed write;
// nothing in the output directory has changed then. Reports each group on `log`.
// Returns whether any group changed (when none did, nothing is written).
bool CreatePatchSet(const CreateOptions& options, std::ostream& log);

// Why `name` cannot name a patch set (empty when it can).
std::string PatchSetNameFault(const std::string& name);
// Why `ip` cannot be a set's server address "HOST,PORT" (empty when it can).
std::string AddressFault(const std::string& ip);

}  // namespace ostv::mkpatch
