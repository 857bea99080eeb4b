#pragma once
// The configuration dialog (TForm2): a view over the configuration presenter, which keeps the
// profiles in an in-memory table and writes them at OK.
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTableWidget>
#include <string>
#include <vector>

#include "langpack/TextSource.h"
#include "presenters/ConfigurationPresenter.h"

namespace ostv::ui {

class ConfigurationDialog : public QDialog, private ConfigurationView {
    Q_OBJECT
public:
    ConfigurationDialog(IniFile& settings, const GameDirectory& dir, const TextSource& texts,
                        QWidget* parent = nullptr);

    // The table behind the fields; the password column holds the stored (scrambled) form.
    const std::vector<Profile>& Rows() const { return presenter_.Rows(); }
    int CurrentRow() const { return presenter_.CurrentRow(); }

signals:
    // OK wrote the profiles.
    void profilesSaved();
    void connectionRequested();
    void repairRequested();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ConfigurationView
    void ShowPatchSetChoices(const std::vector<std::string>& names) override;
    void ShowRows(const std::vector<std::string>& shards) override;
    void ShowRowShard(int row, const std::string& shard) override;
    void SelectRow(int row) override;
    void ShowFields(const ProfileFields& fields) override;
    void ShowPatchSet(const std::string& name) override;
    void ShowShardAndAddress(const std::string& shard, const std::string& address) override;
    void SetAddressEnabled(bool enabled) override;
    void Tell(const std::string& message) override;
    void RefusePassword(const std::string& message) override;
    void RefuseAddress(const std::string& message) override;
    EditedField FieldInEdit() const override;

    void onActivated();
    void onPasswordLeft();
    void onChooseClient();
    void onConnection();
    void onRepair();
    void onOk();
    void onCancel();

    const TextSource& texts_;
    ConfigurationPresenter presenter_;
    QTableWidget* profileGrid_;
    QLineEdit* accountEdit_;
    QLineEdit* passwordEdit_;
    QLineEdit* clientEdit_;
    QComboBox* patchSetCombo_;
    QLineEdit* shardEdit_;
    QLineEdit* addressEdit_;
    bool selecting_ = false;     // the grid's selection moved by the program
    bool refusalShown_ = false;
};

}  // namespace ostv::ui
