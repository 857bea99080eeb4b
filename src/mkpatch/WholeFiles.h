#pragma once
// Game files beyond the four groups, which a patch set ships whole in its [Files] section:
// found by comparing two client directories, checked as a launch reads them, and listed for
// the archives.
#include <string>
#include <vector>

#include "mkpatch/Check.h"
#include "settings/IniFile.h"

namespace ostv::mkpatch {

struct WholeFileChange {
    std::string name;  // as the modified directory spells it
    bool added = false;
};

struct WholeFileScan {
    std::vector<WholeFileChange> changes;
    std::vector<std::string> notes;  // files left out, and why
};

// Every file of the two directories (names without regard to case) except the groups'
// files: changed and new ones, and notes for removed ones and names a set cannot carry.
WholeFileScan ScanWholeFiles(const std::string& originalDir, const std::string& modifiedDir, const std::string& setName);

// [Files] of the set lying in `dir`: the lines a launch refuses, the files missing or not of
// the size and SHA-256 announced.
void CheckWholeFiles(const IniFile& ini, const std::string& dir, const std::string& setName, const std::string& iniName,
                     CheckReport& report);

// The set's files in `dir` that [Files] names, as they lie on disk.
std::vector<std::string> WholeFileSources(const IniFile& ini, const std::string& dir);

}  // namespace ostv::mkpatch
