/*
 * Runs the repair dialog: it reads and stores the CD path in the settings, and it renews the
 * backups under the game directory lock, with its lines in the presenter's own message list.
 */
#include "presenters/RepairPresenter.h"

#include "launch/Launch.h"
#include "patch/Repair.h"
#include "platform/GameDirectoryLock.h"
#include "settings/SettingsFile.h"

namespace ostv {

RepairPresenter::RepairPresenter(GameDirectory dir, IniFile& settings, const TextSource& texts, ProgressView& view)
    : dir_(std::move(dir)), settings_(settings), texts_(texts), box_(&view)
{
}

std::string RepairPresenter::Open()
{
    const std::string path = ReadCdPath(settings_);
    box_.Add(texts_.Text("RepairForm_Message"));
    return path;
}

void RepairPresenter::CdPathChanged(const std::string& path) { WriteCdPath(settings_, path); }

void RepairPresenter::Repair(const std::string& cdPath)
{
    box_.Clear();
    // The lock lives until the method returns, so it covers the whole RepairBackups call; when
    // another launch holds it, the box shows only the locked text.
    const auto lock = GameDirectoryLock::TryAcquire(dir_.LockFile());
    if (!lock) {
        box_.Add(LaunchLockedText());
        return;
    }
    RepairBackups(dir_, settings_, cdPath, Progress{box_, gauge_, texts_});
}

}  // namespace ostv
