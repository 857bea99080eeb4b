/*
 * Builds the configuration dialog at fixed pixel positions: a grid of profile rows on the left,
 * six captioned fields on the right and a row of six buttons below. The dialog is the view of a
 * ConfigurationPresenter: user actions are forwarded to it, and it calls back the Show, Select,
 * Tell and Refuse methods to draw. Account, password and patch set are reported when the focus
 * leaves them, caught by an event filter; before a button or a row change acts, LeaveFields
 * reports the focused one and asks the presenter whether leaving is allowed. selecting_ stops the
 * grid's own changes being reported as the user's.
 */
#include "ui/Unit2.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QHeaderView>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>

#include "platform/ProgramTexts.h"
#include "ui/Codec.h"
#include "ui/ErrorBox.h"
#include "presenters/ButtonRow.h"
#include "ui/FormStyle.h"

namespace ostv::ui {
namespace {

// Focus that moves to a popup or to another window does not leave the field.
bool LeavesWithinForm(QEvent* event)
{
    // Only called for focus events, so the static cast matches the event's real type.
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

}  // namespace

// The English captions set here are replaced from the text source in FormActivate; the presenter,
// made in the initialiser list, gets this dialog as its view and a callback emitting profilesSaved
// before any widget below exists.
TForm2::TForm2(IniFile& settings, const GameDirectory& dir, const TextSource& texts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      texts_(texts),
      presenter_(settings, dir, *this, [this] { emit profilesSaved(); })
{
    setObjectName("Form2");
    setFont(FormFont());
    StyleGroupBoxes(this);
    // Appended so the style sheet already on the form stays in force; the rule applies only to the
    // object named Edit5.
    setStyleSheet(styleSheet() + "QLineEdit#Edit5 { lineedit-password-character: 42; }");
    setWindowTitle("Ostrevan - Configuration");
    FixClientSize(this, 568, 286);

    // ShowRows sets the real row count and fills column 0 only; with 180-wide columns in a
    // 129-wide grid and no horizontal bar, only that column shows.
    StringGrid1 = new QTableWidget(1, 6, this);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->setGeometry(0, 2, 129, 282);
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setMinimumSectionSize(16);
    StringGrid1->verticalHeader()->setDefaultSectionSize(16);
    StringGrid1->horizontalHeader()->setDefaultSectionSize(180);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setShowGrid(true);
    StringGrid1->setWordWrap(false);
    // Reported only for a user move to another row: selecting_ mutes ShowRows and SelectRow, -1
    // comes when the grid empties, and a move between columns of the same row is ignored.
    connect(StringGrid1, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previous, int) {
                if (!selecting_ && row >= 0 && row != previous)
                    StringGrid1SelectCell(row);
            });

    auto* validator = new AnsiValidator(this);
    auto makeEdit = [&](QGroupBox* box, const char* name, int width) {
        auto* edit = new QLineEdit(box);
        edit->setObjectName(name);
        edit->setGeometry(8, 16, width, 21);
        edit->setValidator(validator);
        return edit;
    };

    GroupBox1 = MakeBox(0);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setTitle("Accountname");
    Edit1 = makeEdit(GroupBox1, "Edit1", 409);

    GroupBox6 = MakeBox(44);
    GroupBox6->setObjectName("GroupBox6");
    GroupBox6->setTitle("Password");
    Edit5 = makeEdit(GroupBox6, "Edit5", 409);
    Edit5->setEchoMode(QLineEdit::Password);
    Edit5->setToolTip("Hinweis : Die Verschl\u00fcsselung des Passworts ist SEHR unsicher !!!");

    GroupBox2 = MakeBox(88);
    GroupBox2->setObjectName("GroupBox2");
    GroupBox2->setTitle("Client");
    // 377 wide so the 25-wide browse button fits at x 392: it ends at 417, where the 409-wide
    // fields end (8 + 409).
    Edit2 = makeEdit(GroupBox2, "Edit2", 377);
    Button3 = new QPushButton("...", GroupBox2);
    Button3->setObjectName("Button3");
    Button3->setGeometry(392, 16, 25, 21);

    GroupBox3 = MakeBox(132);
    GroupBox3->setObjectName("GroupBox3");
    GroupBox3->setTitle("PatchFile");
    ComboBox1 = new QComboBox(GroupBox3);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setGeometry(8, 16, 409, 21);
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setCompleter(nullptr);  // typed text stays as typed
    ComboBox1->setValidator(validator);

    GroupBox4 = MakeBox(176);
    GroupBox4->setObjectName("GroupBox4");
    GroupBox4->setTitle("Shardname");
    Edit3 = makeEdit(GroupBox4, "Edit3", 409);

    GroupBox5 = MakeBox(220);
    GroupBox5->setObjectName("GroupBox5");
    GroupBox5->setTitle("IP,PORT");
    Edit4 = makeEdit(GroupBox5, "Edit4", 409);

    // Buttons are 65 wide at y 264; with autoDefault off none becomes the default button, so Enter
    // in a field presses none of them.
    auto makeButton = [&](const char* name, const char* caption, int left) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(name);
        button->setGeometry(left, 264, 65, 21);
        button->setAutoDefault(false);
        return button;
    };
    Button7 = makeButton("Button7", "Re&pair", 136);
    Button1 = makeButton("Button1", "&New", 208);
    Button2 = makeButton("Button2", "&Remove", 280);
    Button6 = makeButton("Button6", "Conn&ection", 352);
    Button5 = makeButton("Button5", "&Cancel", 424);
    Button4 = makeButton("Button4", "&OK", 496);
    Button3->setAutoDefault(false);

    QWidget* order[] = {StringGrid1, Edit1, Edit5, Edit2, Button3, ComboBox1, Edit3,
                        Edit4,       Button7, Button1, Button2, Button6, Button5, Button4};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // These three are reported on losing focus, through eventFilter, rather than on each
    // keystroke.
    Edit1->installEventFilter(this);
    Edit5->installEventFilter(this);
    ComboBox1->installEventFilter(this);
    connect(Edit2, &QLineEdit::textChanged, this, &TForm2::Edit2Change);
    connect(Edit3, &QLineEdit::textChanged, this, &TForm2::Edit3Change);
    connect(Edit4, &QLineEdit::textChanged, this, &TForm2::Edit4Change);
    // textEdited fires only for the user's typing, so ShowFields filling in the password is not
    // taken as an edit.
    connect(Edit5, &QLineEdit::textEdited, this, [this] { presenter_.PasswordEdited(); });
    // Only the user's choice or typing changes the patch set, not the program's setting.
    connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this, &TForm2::ComboBox1Change);
    connect(ComboBox1, &QComboBox::activated, this, &TForm2::ComboBox1Change);
    connect(Button3, &QPushButton::clicked, this, &TForm2::Button3Click);
    connect(Button7, &QPushButton::clicked, this, &TForm2::Button7Click);
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
    connect(Button6, &QPushButton::clicked, this, &TForm2::Button6Click);
    connect(Button5, &QPushButton::clicked, this, &TForm2::Button5Click);
    connect(Button4, &QPushButton::clicked, this, &TForm2::Button4Click);

}

// Every box is 425 by 41 at x 136, just right of the 129-wide grid; callers pass tops 44 apart,
// from 0 to 220, leaving 3 pixels between boxes.
QGroupBox* TForm2::MakeBox(int top)
{
    auto* box = new QGroupBox(this);
    box->setGeometry(136, top, 425, 41);
    return box;
}

void TForm2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show the program asked for refreshes the captions and reopens the presenter; a
    // spontaneous one from the window system keeps the current state.
    if (!event->spontaneous()) {
        // The field takes its mask character from the style only on a style change, and
        // the form's style sheet reaches it only once it is polished.
        QEvent styleChange(QEvent::StyleChange);
        QApplication::sendEvent(Edit5, &styleChange);
        CentreOnScreen(this);
        Guarded(this, [&] { FormActivate(); });
    }
}

bool TForm2::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && LeavesWithinForm(event)) {
        Guarded(this, [&] {
            if (watched == Edit1) {
                Edit1Exit();
            } else if (watched == ComboBox1) {
                ComboBox1Exit();
            } else if (watched == Edit5) {
                // refusalShown_ is cleared for this leave; if the password could not be stored, a
                // zero-delay timer calls ConfirmLeave once the focus change is done, unless
                // RefusePassword has warned meanwhile or the dialog has been hidden.
                refusalShown_ = false;
                if (!Edit5Exit())
                    QTimer::singleShot(0, this, [this] {
                        if (!refusalShown_ && isVisible())
                            presenter_.ConfirmLeave();
                    });
            }
        });
    } else if (event->type() == QEvent::FocusIn && watched == ComboBox1 && LeavesWithinForm(event)) {
        // Entering the patch-set box is reported only from within the form, not on returning from
        // its own drop-down list or from another window.
        Guarded(this, [&] { ComboBox1Enter(); });
    }
    return QDialog::eventFilter(watched, event);
}

// Runs on each program-requested show: captions from the text source, the button row fitted to
// them, then the presenter fills the grid and fields.
void TForm2::FormActivate()
{
    auto text = [&](const char* name) { return FromAnsi(texts_.Text(name)); };
    setWindowTitle("Ostrevan - " + text("ConfigForm_TitleCaption"));
    GroupBox1->setTitle(text("ConfigForm_AccountCaption"));
    GroupBox6->setTitle(text("ConfigForm_PasswordCaption"));
    Edit5->setToolTip(text("ConfigForm_PasswordHintCaption"));
    GroupBox2->setTitle(text("ConfigForm_ClientCaption"));
    GroupBox3->setTitle(text("ConfigForm_PatchFileCaption"));
    GroupBox4->setTitle(text("ConfigForm_ShardnameCaption"));
    GroupBox5->setTitle(text("ConfigForm_LocationCaption"));
    Button7->setText(text("ConfigForm_RapairButtonCaption"));
    Button1->setText(text("ConfigForm_NewButtonCaption"));
    Button2->setText(text("ConfigForm_RemoveButtonCaption"));
    Button6->setText(text("ConfigForm_ConnectionButtonCaption"));
    Button5->setText(text("ConfigForm_CancelButtonCaption"));
    Button4->setText(text("ConfigForm_OKButtonCaption"));
    // A longer translation widens its button rather than squeezing its caption.
    QPushButton* const row[] = {Button7, Button1, Button2, Button6, Button5, Button4};
    std::vector<Placement> design;
    std::vector<int> needed;
    for (std::size_t i = 0; i < std::size(row); ++i) {
        // The design place of button i is x 136 + 72·i, y 264, 65 by 21; the fourth (i = 3) sits
        // at 352, as in the constructor.
        design.push_back({136 + 72 * static_cast<int>(i), 264, 65, 21});
        // Each need is the caption's width plus kCaptionMargin; FitButtonRow gets these with the
        // design places and the first button's left edge, 136.
        needed.push_back(CaptionWidth(row[i]) + kCaptionMargin);
    }
    const std::vector<Placement> placed = FitButtonRow(design, needed, 136);
    for (std::size_t i = 0; i < std::size(row); ++i) {
        row[i]->setGeometry(placed[i].left, placed[i].top, placed[i].width, placed[i].height);
        FitCaption(row[i]);
    }

    // Open comes after the title is set, since Tell and the refusal boxes use windowTitle() as
    // their caption.
    presenter_.Open();
    StringGrid1->setFocus();
}

// The presenter's requests: draw, without reporting back what the program itself set,
// except the client, shard and address fields, whose change reports store the same values.

void TForm2::ShowPatchSetChoices(const std::vector<std::string>& names)
{
    // clear() also empties an editable combo box's text, so the typed text is put back;
    // setEditText fires neither textEdited nor activated, so nothing is reported.
    const QString text = ComboBox1->currentText();
    ComboBox1->clear();
    for (const std::string& name : names)
        ComboBox1->addItem(FromAnsi(name));
    ComboBox1->setEditText(text);
}

void TForm2::ShowRows(const std::vector<std::string>& shards)
{
    // selecting_ mutes currentCellChanged while clearContents deletes the old items and
    // setRowCount trims or adds rows.
    selecting_ = true;
    StringGrid1->clearContents();
    StringGrid1->setRowCount(static_cast<int>(shards.size()));
    for (int r = 0; r < static_cast<int>(shards.size()); ++r)
        StringGrid1->setItem(r, 0, new QTableWidgetItem(FromAnsi(shards[static_cast<std::size_t>(r)])));
    selecting_ = false;
}

void TForm2::ShowRowShard(int row, const std::string& shard)
{
    auto* item = StringGrid1->item(row, 0);
    if (!item) {
        item = new QTableWidgetItem;
        StringGrid1->setItem(row, 0, item);
    }
    item->setText(FromAnsi(shard));
}

void TForm2::SelectRow(int row)
{
    selecting_ = true;
    StringGrid1->setCurrentCell(row, 0);
    StringGrid1->selectRow(row);
    selecting_ = false;
}

void TForm2::ShowFields(const ProfileFields& fields)
{
    Edit1->setText(FromAnsi(fields.account));
    Edit2->setText(FromAnsi(fields.client));
    Edit3->setText(FromAnsi(fields.shard));
    Edit4->setText(FromAnsi(fields.address));
    Edit5->setText(FromAnsi(fields.password));
    ComboBox1->setEditText(FromAnsi(fields.patch));
}

void TForm2::ShowPatchSet(const std::string& name)
{
    ComboBox1->setEditText(FromAnsi(name));
}

void TForm2::ShowShardAndAddress(const std::string& shard, const std::string& address)
{
    Edit3->setText(FromAnsi(shard));
    Edit4->setText(FromAnsi(address));
}

void TForm2::SetAddressEnabled(bool enabled)
{
    Edit4->setEnabled(enabled);
}

void TForm2::Tell(const std::string& message)
{
    QMessageBox::information(this, windowTitle(), FromAnsi(message));
}

void TForm2::RefusePassword(const std::string& message)
{
    // Set before the modal box opens: the zero-delay timer from leaving the password may fire
    // inside the box's event loop and must not then ask ConfirmLeave again.
    refusalShown_ = true;
    QMessageBox::warning(this, windowTitle(), FromAnsi(message));
    Edit5->setFocus(Qt::OtherFocusReason);
    Edit5->selectAll();
}

void TForm2::RefuseAddress(const std::string& message)
{
    QMessageBox::warning(this, windowTitle(), FromAnsi(message));
    Edit4->setFocus(Qt::OtherFocusReason);
    Edit4->selectAll();
}

// The user's actions, forwarded.

void TForm2::StringGrid1SelectCell(int row)
{
    // A refused leave puts the grid back on the presenter's current row; SelectRow keeps that from
    // being reported as a new choice.
    if (!LeaveFields()) {
        SelectRow(presenter_.CurrentRow());
        return;
    }
    presenter_.SelectRow(row);
}

void TForm2::Edit1Exit()
{
    presenter_.AccountLeft(ToAnsi(Edit1->text()));
}

void TForm2::Edit2Change()
{
    presenter_.ClientChanged(ToAnsi(Edit2->text()));
}

void TForm2::Edit3Change()
{
    presenter_.ShardChanged(ToAnsi(Edit3->text()));
}

void TForm2::Edit4Change()
{
    presenter_.AddressChanged(ToAnsi(Edit4->text()));
}

bool TForm2::Edit5Exit()
{
    return presenter_.PasswordLeft(ToAnsi(Edit5->text()));
}

// Fields stored on leaving them are stored before another control acts, also when that
// control was reached without moving the focus (a keyboard shortcut). False when a password
// that cannot be stored stands; the user has been told.
bool TForm2::LeaveFields()
{
    // Only the focused field can have a pending report, since client, shard and address report on
    // every change; Edit5Exit's result is not needed here because ConfirmLeave decides.
    if (Edit1->hasFocus())
        Edit1Exit();
    else if (ComboBox1->hasFocus())
        ComboBox1Exit();
    else if (Edit5->hasFocus())
        Edit5Exit();
    return presenter_.ConfirmLeave();
}

void TForm2::Button3Click()
{
    if (!LeaveFields())
        return;
    const QString start = QFileInfo(Edit2->text()).path();
    const QString chosen =
        QFileDialog::getOpenFileName(this, QString(), start, FromAnsi(Tr(ProgramText::ExecutableFilter)) + " (*.exe)");
    if (chosen.isEmpty())
        return;
    // A non-negative position means some character of the path cannot be encoded; the presenter's
    // message is shown and the field stays unchanged.
    if (FindUnencodable(chosen) >= 0) {
        Tell(ConfigurationPresenter::UnstorableClientPathText());
        return;
    }
    // setText reports the path through Edit2Change when it differs, then ClientChosen tells the
    // presenter it came from the file dialog.
    Edit2->setText(chosen);
    presenter_.ClientChosen(ToAnsi(chosen));
}

void TForm2::ComboBox1Enter()
{
    presenter_.PatchSetEntered();
}

void TForm2::ComboBox1Change()
{
    presenter_.PatchSetChanged(ToAnsi(ComboBox1->currentText()));
}

void TForm2::ComboBox1Exit()
{
    presenter_.PatchSetLeft(ToAnsi(ComboBox1->currentText()));
}

// Guarded wraps both LeaveFields and New, so a failure from either is handled there instead of
// leaving the slot.
void TForm2::Button1Click()
{
    Guarded(this, [&] {
        if (LeaveFields())
            presenter_.New();
    });
}

void TForm2::Button2Click()
{
    Guarded(this, [&] {
        if (LeaveFields())
            presenter_.Remove();
    });
}

void TForm2::Button6Click()
{
    if (LeaveFields())
        emit connectionRequested();
}

void TForm2::Button7Click()
{
    if (LeaveFields())
        emit repairRequested();
}

void TForm2::Button4Click()
{
    Guarded(this, [&] {
        if (LeaveFields() && presenter_.Ok())
            accept();
    });
}

void TForm2::Button5Click()
{
    // Cancel skips LeaveFields, so the focused field is not reported and a refused password cannot
    // hold the dialog open.
    presenter_.Cancel();
    reject();
}

}  // namespace ostv::ui
