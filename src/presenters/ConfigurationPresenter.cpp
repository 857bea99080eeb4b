/*
 * Keeps the profile table in memory between Open and Ok. rows_ is read from the settings, edited
 * by the field handlers through Current(), and written back only when Ok passes its checks, after
 * which the profilesSaved callback runs. Selecting a row, New, Remove and Ok all call LeaveFields
 * first. It stores the focused field, then refuses while an unstorable password is held in
 * refusedPassword_. Choosing a patch set other than the OSI one locks the address field and fills
 * shard and address from that set. At least one row exists at all times.
 */
#include "presenters/ConfigurationPresenter.h"

#include <algorithm>

#include "patch/PatchSetInfo.h"
#include "platform/ProgramTexts.h"
#include "settings/InputRules.h"
#include "settings/PatchSet.h"
#include "settings/Password.h"

namespace ostv {

namespace {

Profile EmptyRow()
{
    Profile row;
    // New and cleared rows start on the OSI patch set, so their address field is editable.
    row.patch = kOsiPatchSet;
    return row;
}

}  // namespace

ConfigurationPresenter::ConfigurationPresenter(IniFile& settings, GameDirectory dir, ConfigurationView& view,
                                               std::function<void()> profilesSaved)
    : settings_(settings), dir_(std::move(dir)), view_(view), profilesSaved_(std::move(profilesSaved))
{
    // Current() uses at(), so a row must exist even before Open, which replaces this one.
    rows_.push_back(EmptyRow());
}

std::string ConfigurationPresenter::TooManyProfilesText()
{
    return Tr(ProgramText::TooManyProfiles, {{"count", std::to_string(kMaxProfiles)}});
}

std::string ConfigurationPresenter::UnstorableClientPathText()
{
    return Tr(ProgramText::ClientPathNotStorable);
}

std::string ConfigurationPresenter::UnstorablePasswordText(const std::string& plain)
{
    const auto pos = FindUnstorablePasswordChar(plain);
    const std::string ch = pos ? plain.substr(*pos, 1) : std::string();
    // The byte is read as unsigned, so 0xE9 reports 233 rather than -23; with no offending byte
    // the character is empty and the code 0.
    const int code = pos ? static_cast<unsigned char>(plain[*pos]) : 0;
    return Tr(ProgramText::PasswordCharacterNotStorable, {{"character", ch}, {"code", std::to_string(code)}});
}

std::string ConfigurationPresenter::UnusableAddressText(const Profile& row)
{
    return Tr(ProgramText::ServerAddressRefused,
              {{"address", row.ip}, {"shard", row.shard}, {"fault", ServerAddressFault(row.ip)}});
}

void ConfigurationPresenter::Open()
{
    FillPatchSetList();
    // Row 0 is there even with no profile in the file.
    rows_ = ReadProfiles(settings_);
    if (rows_.empty())
        rows_.push_back(ReadProfile(settings_, 0, kOsiPatchSet));
    refusedPassword_.clear();
    view_.ShowRows(Shards());
    current_ = 0;
    view_.SelectRow(0);
    ShowCurrent();
}

std::vector<std::string> ConfigurationPresenter::Shards() const
{
    std::vector<std::string> shards;
    for (const Profile& p : rows_)
        shards.push_back(p.shard);
    return shards;
}

void ConfigurationPresenter::FillPatchSetList()
{
    // The OSI set is added even when the directory lists none; sort and unique then drop the copy
    // if the directory lists it too.
    patchSets_ = ListPatchSetNames(dir_);
    patchSets_.push_back(kOsiPatchSet);
    std::sort(patchSets_.begin(), patchSets_.end());
    patchSets_.erase(std::unique(patchSets_.begin(), patchSets_.end()), patchSets_.end());
    view_.ShowPatchSetChoices(patchSets_);
}

// The fields from the current row; their change reports write the same values back. A
// launch on a patch set takes the set's address, so the field is locked for such a row,
// whichever way the row was reached.
void ConfigurationPresenter::ShowCurrent()
{
    const Profile row = Current();
    // The new row's password replaces whatever refused text the field held.
    refusedPassword_.clear();
    view_.ShowFields({row.account, row.client, row.patch, row.shard, row.ip, UnscramblePassword(row.password)});
    view_.SetAddressEnabled(IsOsiPatchSet(row.patch));
}

void ConfigurationPresenter::ShowEmpty()
{
    refusedPassword_.clear();
    view_.ShowFields({{}, {}, kOsiPatchSet, {}, {}, {}});
    view_.SetAddressEnabled(true);
}

void ConfigurationPresenter::SelectRow(int row)
{
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return;
    // When leaving is refused, the view's selection is put back on the current row so the grid and
    // the fields agree.
    if (!LeaveFields()) {
        view_.SelectRow(current_);
        return;
    }
    current_ = row;
    ShowCurrent();
}

void ConfigurationPresenter::AccountLeft(const std::string& text) { Current().account = text; }
void ConfigurationPresenter::ClientChanged(const std::string& text) { Current().client = text; }
void ConfigurationPresenter::AddressChanged(const std::string& text) { Current().ip = text; }

void ConfigurationPresenter::ShardChanged(const std::string& text)
{
    Current().shard = text;
    // Keeps the grid's shard name in step with the field while the user types.
    view_.ShowRowShard(current_, text);
}

bool ConfigurationPresenter::PasswordLeft(const std::string& plain)
{
    // The refused text is kept so ConfirmLeave can repeat the message; the row keeps its stored
    // password.
    if (FindUnstorablePasswordChar(plain)) {
        refusedPassword_ = plain;
        return false;
    }
    refusedPassword_.clear();
    Current().password = ScramblePassword(plain);
    return true;
}

bool ConfigurationPresenter::ConfirmLeave()
{
    if (refusedPassword_.empty())
        return true;
    view_.RefusePassword(UnstorablePasswordText(refusedPassword_));
    return false;
}

bool ConfigurationPresenter::LeaveFields()
{
    const EditedField edited = view_.FieldInEdit();
    switch (edited.which) {
    case EditedField::Account:
        AccountLeft(edited.text);
        break;
    case EditedField::Password:
        // The result is not needed here, because a refusal shows up through ConfirmLeave just
        // after.
        PasswordLeft(edited.text);
        break;
    case EditedField::PatchSet:
        PatchSetLeft(edited.text);
        break;
    case EditedField::None:
        break;
    }
    return ConfirmLeave();
}

void ConfigurationPresenter::PatchSetEntered() { FillPatchSetList(); }

void ConfigurationPresenter::LoadFromPatchSet(const std::string& name)
{
    // The field is locked before the read, and the shard and address shown then report back into
    // the row as typing does.
    view_.SetAddressEnabled(false);
    const PatchSetInfo info = ReadPatchSetInfo(OpenPatchSet(dir_, name));
    view_.ShowShardAndAddress(info.shardName, info.serverAddress);
}

void ConfigurationPresenter::PatchSetChanged(const std::string& name)
{
    Current().patch = name;
    // Returning to the OSI set only unlocks the address; the shard and address the former set
    // filled in stay.
    if (IsOsiPatchSet(name))
        view_.SetAddressEnabled(true);
    else
        LoadFromPatchSet(name);
}

void ConfigurationPresenter::PatchSetLeft(const std::string& text)
{
    std::string name = text;
    // Text naming no listed set falls back to the OSI set, and the combo box is made to show it.
    if (std::find(patchSets_.begin(), patchSets_.end(), name) == patchSets_.end()) {
        name = kOsiPatchSet;
        view_.ShowPatchSet(name);
    }
    PatchSetChanged(name);
}

void ConfigurationPresenter::ClientChosen(const std::string& path) { Current().client = path; }

void ConfigurationPresenter::New()
{
    if (!LeaveFields())
        return;
    if (static_cast<int>(rows_.size()) >= kMaxProfiles) {
        view_.Tell(TooManyProfilesText());
        return;
    }
    rows_.push_back(EmptyRow());
    current_ = static_cast<int>(rows_.size()) - 1;
    view_.ShowRows(Shards());
    view_.SelectRow(current_);
    ShowEmpty();
}

void ConfigurationPresenter::Remove()
{
    if (!LeaveFields())
        return;
    // The only row is cleared instead of removed, so one row always remains; its grid line is
    // blanked too.
    if (rows_.size() == 1) {
        rows_[0] = EmptyRow();
        ShowEmpty();
        view_.ShowRowShard(0, {});
        return;
    }
    rows_.erase(rows_.begin() + current_);
    // Removing the last row moves to the new last one: with 3 rows and current 2, 2 rows remain
    // and current becomes 1.
    current_ = std::min(current_, static_cast<int>(rows_.size()) - 1);
    view_.ShowRows(Shards());
    view_.SelectRow(current_);
    ShowCurrent();
}

// Only a kept row on the original files launches with its own address; an empty one is
// left as it always was (login.cfg then names no server).
std::optional<int> ConfigurationPresenter::RowWithUnusableAddress() const
{
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
        const Profile& row = rows_[static_cast<std::size_t>(r)];
        // Only a named row on the OSI set whose non-empty address ServerAddressFault rejects is
        // refused; an empty shard or address, or any other patch set, always passes.
        if (!row.shard.empty() && IsOsiPatchSet(row.patch) && !row.ip.empty() && !ServerAddressFault(row.ip).empty())
            return r;
    }
    return std::nullopt;
}

bool ConfigurationPresenter::Ok()
{
    if (!LeaveFields())
        return false;
    if (const auto bad = RowWithUnusableAddress()) {
        // The offending row becomes current first, so the fields show its address before the view
        // focuses that field.
        if (*bad != current_) {
            current_ = *bad;
            view_.SelectRow(current_);
            ShowCurrent();
        }
        view_.RefuseAddress(UnusableAddressText(Current()));
        return false;
    }
    // The only write of the profiles; Cancel leaves the file as it was, and the next Open reloads
    // from it.
    WriteProfiles(settings_, rows_);
    if (profilesSaved_)
        profilesSaved_();
    return true;
}

}  // namespace ostv
