#pragma once
// The configuration dialog's rules, without a toolkit: the profiles as an in-memory table
// written only at OK, the current row, the patch set choice that fills in and locks the
// server address, New, Remove, and the refusals of values ostv.ini cannot hold or a launch
// cannot use.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "presenters/ConfigurationView.h"
#include "settings/GameDirectory.h"
#include "settings/IniFile.h"
#include "settings/Profiles.h"

namespace ostv {

class ConfigurationPresenter {
public:
    // `profilesSaved` runs after OK has written the profiles, so the owner can rebuild what
    // depends on them.
    ConfigurationPresenter(IniFile& settings, GameDirectory dir, ConfigurationView& view,
                           std::function<void()> profilesSaved);

    // Each opening: the patch set list and the rows anew from the files; row 0 current.
    void Open();

    // The field handlers; each writes into the current row.
    void SelectRow(int row);
    void AccountLeft(const std::string& text);
    void ClientChanged(const std::string& text);
    void ShardChanged(const std::string& text);
    void AddressChanged(const std::string& text);
    // False when the password holds a byte whose stored form ostv.ini cannot hold: the row
    // keeps its former password until the user changes it.
    bool PasswordLeft(const std::string& plain);
    void PasswordEdited() { refusedPassword_.clear(); }
    void PatchSetEntered();
    void PatchSetChanged(const std::string& name);
    void PatchSetLeft(const std::string& text);
    void ClientChosen(const std::string& path);

    // Before another control acts: false while a refused password stands, after telling
    // the user again.
    bool ConfirmLeave();
    // Stores the field being edited, as leaving it would, before another control acts; also
    // when that control was reached without moving the focus (an access key). Then as
    // ConfirmLeave. Selecting a row, New, Remove and OK do this first.
    bool LeaveFields();

    void New();
    void Remove();
    // True when the profiles were written and the dialog may close; false when a password
    // or a server address cannot be used, after telling the user and showing its row.
    bool Ok();
    void Cancel() { refusedPassword_.clear(); }

    const std::vector<Profile>& Rows() const { return rows_; }
    int CurrentRow() const { return current_; }
    const std::vector<std::string>& PatchSetNames() const { return patchSets_; }

    static std::string TooManyProfilesText();
    static std::string UnstorableClientPathText();
    static std::string UnstorablePasswordText(const std::string& plain);
    static std::string UnusableAddressText(const Profile& row);

private:
    Profile& Current() { return rows_.at(static_cast<std::size_t>(current_)); }
    void FillPatchSetList();
    void ShowCurrent();
    void ShowEmpty();
    void LoadFromPatchSet(const std::string& name);
    std::vector<std::string> Shards() const;
    std::optional<int> RowWithUnusableAddress() const;

    IniFile& settings_;
    GameDirectory dir_;
    ConfigurationView& view_;
    std::function<void()> profilesSaved_;
    std::vector<Profile> rows_;
    std::vector<std::string> patchSets_;
    int current_ = 0;
    std::string refusedPassword_;  // not empty while a refused password stands in the field
};

}  // namespace ostv
