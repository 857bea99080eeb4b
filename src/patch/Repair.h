#pragma once
// Renewing the saved original data files from the game CD.
#include <string>

#include "progress/Progress.h"
#include "settings/GameDirectory.h"
#include "settings/IniFile.h"

namespace ostv {

// Copies the six data files from `cdPath`\client into Patches\Backup, and the containers
// map0LegacyMUL.uop and MultiCollection.uop where the CD has them, one line each in the
// progress box (" OK" appended on success, an error line otherwise), then writes "-1" to
// the four state tags whatever happened, so that the next launch rebuilds every group.
void RepairBackups(const GameDirectory& dir, IniFile& settings, std::string cdPath, const Progress& progress);

}  // namespace ostv
