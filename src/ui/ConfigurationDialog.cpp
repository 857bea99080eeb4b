/*
 * Implements the Qt view of the profile configuration and links it to a ConfigurationPresenter.
 * User actions are forwarded to the presenter, and the presenter calls back into the Show, Refuse,
 * Tell and FieldInEdit methods. All text crosses between the two through FromAnsi and ToAnsi. The
 * selecting_ flag blocks the grid's cell signal while the program changes rows, so only the user's
 * selection reaches SelectRow. Account, password and patch-set focus changes are caught by the
 * event filter, and buttons that move elsewhere first ask LeaveFields and stop if it refuses.
 */
#include "ui/ConfigurationDialog.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "presenters/WindowDescriptions.h"
#include "platform/ProgramTexts.h"
#include "ui/Codec.h"
#include "ui/ErrorBox.h"
#include "ui/FormBuilder.h"
#include "ui/FormStyle.h"

namespace ostv::ui {
namespace {

// Focus that moves to a popup or to another window does not leave the field.
bool LeavesWithinForm(QEvent* event)
{
    // The cast is valid because the function is only called for FocusIn and FocusOut events.
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

constexpr int kRowHeight = 16;
constexpr int kColumnWidth = 180;  // wider than the grid: one column shows, no side scrolling

}  // namespace

ConfigurationDialog::ConfigurationDialog(IniFile& settings, const GameDirectory& dir, const TextSource& texts,
                                         QWidget* parent)
    : QDialog(parent), texts_(texts), presenter_(settings, dir, *this, [this] { emit profilesSaved(); })
{
    BuildForm(this, ConfigurationDialogDescription());
    profileGrid_ = Control<QTableWidget>(this, "StringGrid1");
    accountEdit_ = Control<QLineEdit>(this, "Edit1");
    passwordEdit_ = Control<QLineEdit>(this, "Edit5");
    clientEdit_ = Control<QLineEdit>(this, "Edit2");
    patchSetCombo_ = Control<QComboBox>(this, "ComboBox1");
    shardEdit_ = Control<QLineEdit>(this, "Edit3");
    addressEdit_ = Control<QLineEdit>(this, "Edit4");

    profileGrid_->setColumnCount(1);
    profileGrid_->setRowCount(1);
    profileGrid_->horizontalHeader()->hide();
    profileGrid_->verticalHeader()->hide();
    profileGrid_->verticalHeader()->setMinimumSectionSize(kRowHeight);
    profileGrid_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    profileGrid_->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    profileGrid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    profileGrid_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    profileGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    profileGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are never edited in place. The grid only lists profiles and selects one.
    profileGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    profileGrid_->setShowGrid(true);
    profileGrid_->setWordWrap(false);
    connect(profileGrid_, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        // Negative rows, which come from clearing, and re-selecting the same row are not
        // forwarded.
        if (!selecting_ && row >= 0 && row != previous)
            presenter_.SelectRow(row);
    });

    // These three fields report focus changes through eventFilter. Client, shard and address
    // instead report every text change.
    accountEdit_->installEventFilter(this);
    passwordEdit_->installEventFilter(this);
    patchSetCombo_->installEventFilter(this);
    connect(clientEdit_, &QLineEdit::textChanged, this,
            [this] { presenter_.ClientChanged(ToAnsi(clientEdit_->text())); });
    connect(shardEdit_, &QLineEdit::textChanged, this, [this] { presenter_.ShardChanged(ToAnsi(shardEdit_->text())); });
    connect(addressEdit_, &QLineEdit::textChanged, this,
            [this] { presenter_.AddressChanged(ToAnsi(addressEdit_->text())); });
    // textEdited fires only on user typing, not on setText, so ShowFields does not count as a
    // password edit.
    connect(passwordEdit_, &QLineEdit::textEdited, this, [this] { presenter_.PasswordEdited(); });
    // Only the user's choice or typing changes the patch set, not the program's setting.
    const auto patchSetChanged = [this] { presenter_.PatchSetChanged(ToAnsi(patchSetCombo_->currentText())); };
    connect(patchSetCombo_->lineEdit(), &QLineEdit::textEdited, this, patchSetChanged);
    // textEdited covers typing into the combo, and activated covers picking from its list. Neither
    // fires on setEditText.
    connect(patchSetCombo_, &QComboBox::activated, this, patchSetChanged);
    const auto button = [this](const char* name) { return Control<QPushButton>(this, name); };
    connect(button("Button3"), &QPushButton::clicked, this, &ConfigurationDialog::onChooseClient);
    connect(button("Button7"), &QPushButton::clicked, this, &ConfigurationDialog::onRepair);
    // New and Remove run inside Guarded; Cancel below does not.
    connect(button("Button1"), &QPushButton::clicked, this, [this] { Guarded(this, [&] { presenter_.New(); }); });
    connect(button("Button2"), &QPushButton::clicked, this, [this] { Guarded(this, [&] { presenter_.Remove(); }); });
    connect(button("Button6"), &QPushButton::clicked, this, &ConfigurationDialog::onConnection);
    connect(button("Button5"), &QPushButton::clicked, this, &ConfigurationDialog::onCancel);
    connect(button("Button4"), &QPushButton::clicked, this, &ConfigurationDialog::onOk);
}

void ConfigurationDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        // The field takes its mask character from the style only on a style change, and
        // the form's style sheet reaches it only once it is polished.
        QEvent styleChange(QEvent::StyleChange);
        QApplication::sendEvent(passwordEdit_, &styleChange);
        CentreOnScreen(this);
        // This runs on every non-spontaneous show, so captions and profile values are refreshed
        // each time the dialog opens.
        Guarded(this, [&] { onActivated(); });
    }
}

bool ConfigurationDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Focus moving to a popup, such as the combo's list, or to another application is not treated
    // as leaving a field.
    if (event->type() == QEvent::FocusOut && LeavesWithinForm(event)) {
        Guarded(this, [&] {
            if (watched == accountEdit_)
                presenter_.AccountLeft(ToAnsi(accountEdit_->text()));
            else if (watched == patchSetCombo_)
                presenter_.PatchSetLeft(ToAnsi(patchSetCombo_->currentText()));
            else if (watched == passwordEdit_)
                onPasswordLeft();
        });
    } else if (event->type() == QEvent::FocusIn && watched == patchSetCombo_ && LeavesWithinForm(event)) {
        // The patch set counts as entered only when focus arrives from within the form.
        Guarded(this, [&] { presenter_.PatchSetEntered(); });
    }
    // The base class result is returned, so the watched fields still receive their own focus
    // events.
    return QDialog::eventFilter(watched, event);
}

void ConfigurationDialog::onActivated()
{
    ApplyCaptions(this, ConfigurationDialogDescription(), texts_);
    presenter_.Open();
    profileGrid_->setFocus();
}

// A password that cannot be stored stands: say so again once the focus has gone where it
// goes, unless it was said already or the dialog closed.
void ConfigurationDialog::onPasswordLeft()
{
    // The flag is reset before the check. If the presenter refuses through RefusePassword, the
    // flag turns true and the deferred confirmation below is skipped.
    refusalShown_ = false;
    if (!presenter_.PasswordLeft(ToAnsi(passwordEdit_->text())))
        QTimer::singleShot(0, this, [this] {
            if (!refusalShown_ && isVisible())
                presenter_.ConfirmLeave();
        });
}

// The presenter's requests: draw, without reporting back what the program itself set,
// except the client, shard and address fields, whose change reports store the same values.

void ConfigurationDialog::ShowPatchSetChoices(const std::vector<std::string>& names)
{
    // clear() also empties the edit text, so the current text is saved and put back after the list
    // is refilled.
    const QString text = patchSetCombo_->currentText();
    patchSetCombo_->clear();
    for (const std::string& name : names)
        patchSetCombo_->addItem(FromAnsi(name));
    patchSetCombo_->setEditText(text);
}

void ConfigurationDialog::ShowRows(const std::vector<std::string>& shards)
{
    // Clearing and resizing can emit currentCellChanged; the flag keeps those changes from
    // reaching presenter_.SelectRow.
    selecting_ = true;
    profileGrid_->clearContents();
    // An empty list leaves the grid with zero rows.
    profileGrid_->setRowCount(static_cast<int>(shards.size()));
    for (int r = 0; r < static_cast<int>(shards.size()); ++r)
        profileGrid_->setItem(r, 0, new QTableWidgetItem(FromAnsi(shards[static_cast<std::size_t>(r)])));
    selecting_ = false;
}

void ConfigurationDialog::ShowRowShard(int row, const std::string& shard)
{
    auto* item = profileGrid_->item(row, 0);
    // A row may have no item yet, for example after clearContents, so one is created on demand.
    if (!item) {
        item = new QTableWidgetItem;
        profileGrid_->setItem(row, 0, item);
    }
    item->setText(FromAnsi(shard));
}

void ConfigurationDialog::SelectRow(int row)
{
    // The flag stops the program's own selection from being reported back as a user choice.
    selecting_ = true;
    profileGrid_->setCurrentCell(row, 0);
    profileGrid_->selectRow(row);
    selecting_ = false;
}

void ConfigurationDialog::ShowFields(const ProfileFields& fields)
{
    accountEdit_->setText(FromAnsi(fields.account));
    clientEdit_->setText(FromAnsi(fields.client));
    shardEdit_->setText(FromAnsi(fields.shard));
    addressEdit_->setText(FromAnsi(fields.address));
    passwordEdit_->setText(FromAnsi(fields.password));
    patchSetCombo_->setEditText(FromAnsi(fields.patch));
}

void ConfigurationDialog::ShowPatchSet(const std::string& name)
{
    patchSetCombo_->setEditText(FromAnsi(name));
}

void ConfigurationDialog::ShowShardAndAddress(const std::string& shard, const std::string& address)
{
    shardEdit_->setText(FromAnsi(shard));
    addressEdit_->setText(FromAnsi(address));
}

void ConfigurationDialog::SetAddressEnabled(bool enabled)
{
    addressEdit_->setEnabled(enabled);
}

void ConfigurationDialog::Tell(const std::string& message)
{
    QMessageBox::information(this, windowTitle(), FromAnsi(message));
}

void ConfigurationDialog::RefusePassword(const std::string& message)
{
    // The flag tells onPasswordLeft's deferred check that the refusal was already shown.
    refusalShown_ = true;
    QMessageBox::warning(this, windowTitle(), FromAnsi(message));
    // Focus goes back to the password field with its text selected, so the user can retype it at
    // once.
    passwordEdit_->setFocus(Qt::OtherFocusReason);
    passwordEdit_->selectAll();
}

void ConfigurationDialog::RefuseAddress(const std::string& message)
{
    QMessageBox::warning(this, windowTitle(), FromAnsi(message));
    addressEdit_->setFocus(Qt::OtherFocusReason);
    addressEdit_->selectAll();
}

EditedField ConfigurationDialog::FieldInEdit() const
{
    if (accountEdit_->hasFocus())
        return {EditedField::Account, ToAnsi(accountEdit_->text())};
    if (patchSetCombo_->hasFocus())
        return {EditedField::PatchSet, ToAnsi(patchSetCombo_->currentText())};
    if (passwordEdit_->hasFocus())
        return {EditedField::Password, ToAnsi(passwordEdit_->text())};
    // A default value means none of the three watched fields has focus.
    return {};
}

// The user's actions, forwarded.

void ConfigurationDialog::onChooseClient()
{
    // Any field still being edited is checked first; if the presenter refuses, nothing opens.
    if (!presenter_.LeaveFields())
        return;
    // The file dialog starts in the folder of the current client path.
    const QString start = QFileInfo(clientEdit_->text()).path();
    const QString chosen =
        QFileDialog::getOpenFileName(this, QString(), start, FromAnsi(Tr(ProgramText::ExecutableFilter)) + " (*.exe)");
    if (chosen.isEmpty())
        return;
    // A path Windows-1252 cannot hold is refused with a message, instead of being stored with '?'
    // in it.
    if (FindUnencodable(chosen) >= 0) {
        Tell(ConfigurationPresenter::UnstorableClientPathText());
        return;
    }
    // setText also fires textChanged, so ClientChanged reaches the presenter before ClientChosen.
    clientEdit_->setText(chosen);
    presenter_.ClientChosen(ToAnsi(chosen));
}

void ConfigurationDialog::onConnection()
{
    if (presenter_.LeaveFields())
        emit connectionRequested();
}

void ConfigurationDialog::onRepair()
{
    if (presenter_.LeaveFields())
        emit repairRequested();
}

void ConfigurationDialog::onOk()
{
    Guarded(this, [&] {
        // The dialog closes only when the presenter's Ok returns true; otherwise it stays open.
        if (presenter_.Ok())
            accept();
    });
}

void ConfigurationDialog::onCancel()
{
    // Cancel always closes the dialog after the presenter's Cancel returns.
    presenter_.Cancel();
    reject();
}

}  // namespace ostv::ui
