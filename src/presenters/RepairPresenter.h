#pragma once
// The repair dialog's rules: the game CD path stored at every change, and the renewal of the
// saved original files with its lines in the dialog's own box.
#include <string>

#include "langpack/TextSource.h"
#include "progress/Gauge.h"
#include "progress/MessageList.h"
#include "progress/ProgressView.h"
#include "settings/GameDirectory.h"
#include "settings/IniFile.h"

namespace ostv {

class RepairPresenter {
public:
    RepairPresenter(GameDirectory dir, IniFile& settings, const TextSource& texts, ProgressView& view);

    // Each opening: the stored CD path for the field, and the dialog's greeting line.
    std::string Open();
    void CdPathChanged(const std::string& path);
    // Copies the CD's files into Patches\Backup and marks every group for rebuilding; not
    // while a launch holds the game directory.
    void Repair(const std::string& cdPath);

    const MessageList& Box() const { return box_; }

private:
    GameDirectory dir_;
    IniFile& settings_;
    const TextSource& texts_;
    MessageList box_;
    Gauge gauge_;  // the repair reports no progress; nothing draws it
};

}  // namespace ostv
