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

#include "langpack/TextSource.h"
#include "platform/Paths.h"
#include "settings/PatchSet.h"
#include "settings/Password.h"
#include "ui/Codec.h"
#include "ui/ErrorBox.h"
#include "ui/FormStyle.h"
#include "ui/Unit1.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"

namespace ostv::ui {
namespace {

constexpr int kMaxRows = 30;  // the main window has no more profile button slots

// Focus that moves to a popup or to another window does not leave the field.
bool LeavesWithinForm(QEvent* event)
{
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

}  // namespace

TForm2::TForm2(TForm1& form1)
    : QDialog(&form1, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      form1_(form1)
{
    setObjectName("Form2");
    setFont(FormFont());
    StyleGroupBoxes(this);
    setStyleSheet(styleSheet() + "QLineEdit#Edit5 { lineedit-password-character: 42; }");
    setWindowTitle("Ostrevan - Configuration");
    FixClientSize(this, 568, 286);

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

    Edit1->installEventFilter(this);
    Edit5->installEventFilter(this);
    ComboBox1->installEventFilter(this);
    connect(Edit2, &QLineEdit::textChanged, this, &TForm2::Edit2Change);
    connect(Edit3, &QLineEdit::textChanged, this, &TForm2::Edit3Change);
    connect(Edit4, &QLineEdit::textChanged, this, &TForm2::Edit4Change);
    connect(Edit5, &QLineEdit::textEdited, this, [this] { passwordRefused_ = false; });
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

    rows_.resize(1);
    rows_[0].patch = kOsiPatchSet;
}

void TForm2::SetDialogs(TForm3* form3, TForm4* form4)
{
    form3_ = form3;
    form4_ = form4;
}

QGroupBox* TForm2::MakeBox(int top)
{
    auto* box = new QGroupBox(this);
    box->setGeometry(136, top, 425, 41);
    return box;
}

void TForm2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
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
                refusalShown_ = false;
                if (!Edit5Exit())
                    QTimer::singleShot(0, this, [this] {
                        if (passwordRefused_ && !refusalShown_ && isVisible())
                            RefusePassword();
                    });
            }
        });
    } else if (event->type() == QEvent::FocusIn && watched == ComboBox1 && LeavesWithinForm(event)) {
        Guarded(this, [&] { ComboBox1Enter(); });
    }
    return QDialog::eventFilter(watched, event);
}

void TForm2::FormActivate()
{
    const TextSource& t = form1_.Texts();
    auto text = [&](const char* name) { return FromAnsi(t.Text(name)); };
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
    for (QPushButton* b : {Button7, Button1, Button2, Button6, Button5, Button4})
        FitCaption(b);

    FillPatchSetList();

    // Row 0 is there even with no profile in the file.
    rows_ = ReadProfiles(form1_.Settings());
    if (rows_.empty()) {
        const IniFile& s = form1_.Settings();
        Profile row;
        row.account = s.ReadString(kClientsSection, ProfileKey(0, "Account"), "");
        row.client = s.ReadString(kClientsSection, ProfileKey(0, "Client"), "");
        row.patch = s.ReadString(kClientsSection, ProfileKey(0, "Patch"), kOsiPatchSet);
        row.shard = s.ReadString(kClientsSection, ProfileKey(0, "Shard"), "");
        row.ip = s.ReadString(kClientsSection, ProfileKey(0, "IP"), "");
        row.password = s.ReadString(kClientsSection, ProfileKey(0, "PW"), "");
        rows_.push_back(row);
    }
    selecting_ = true;
    StringGrid1->clearContents();
    StringGrid1->setRowCount(static_cast<int>(rows_.size()));
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r)
        SetGridShard(r);
    selecting_ = false;

    currentRow_ = 0;
    SelectGridRow(0);
    ShowRow(0);
    StringGrid1->setFocus();
}

void TForm2::FillPatchSetList()
{
    std::vector<std::string> names = ListPatchSetNames(form1_.AppDir());
    names.push_back(kOsiPatchSet);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    ComboBox1->clear();
    for (const std::string& name : names)
        ComboBox1->addItem(FromAnsi(name));
}

void TForm2::SetGridShard(int row)
{
    auto* item = StringGrid1->item(row, 0);
    if (!item) {
        item = new QTableWidgetItem;
        StringGrid1->setItem(row, 0, item);
    }
    item->setText(FromAnsi(rows_.at(static_cast<std::size_t>(row)).shard));
}

void TForm2::SelectGridRow(int row)
{
    selecting_ = true;
    StringGrid1->setCurrentCell(row, 0);
    StringGrid1->selectRow(row);
    selecting_ = false;
}

// The fields from row `row`, which is the current row; the change handlers write the same
// values back into it.
void TForm2::ShowRow(int row)
{
    const Profile copy = rows_.at(static_cast<std::size_t>(row));
    Edit1->setText(FromAnsi(copy.account));
    Edit2->setText(FromAnsi(copy.client));
    Edit3->setText(FromAnsi(copy.shard));
    Edit4->setText(FromAnsi(copy.ip));
    Edit5->setText(FromAnsi(UnscramblePassword(copy.password)));
    passwordRefused_ = false;
    ComboBox1->setEditText(FromAnsi(copy.patch));
}

void TForm2::EmptyFields()
{
    filling_ = true;
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    Edit4->clear();
    Edit5->clear();
    passwordRefused_ = false;
    ComboBox1->setEditText(kOsiPatchSet);
    filling_ = false;
}

void TForm2::StringGrid1SelectCell(int row)
{
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return;
    if (!LeaveFields()) {
        SelectGridRow(currentRow_);
        return;
    }
    currentRow_ = row;
    ShowRow(row);
}

void TForm2::Edit1Exit()
{
    Current().account = ToAnsi(Edit1->text());
}

void TForm2::Edit2Change()
{
    if (!filling_)
        Current().client = ToAnsi(Edit2->text());
}

void TForm2::Edit3Change()
{
    if (filling_)
        return;
    Current().shard = ToAnsi(Edit3->text());
    SetGridShard(currentRow_);
}

void TForm2::Edit4Change()
{
    if (!filling_)
        Current().ip = ToAnsi(Edit4->text());
}

// A password holding a byte whose stored form the settings file cannot hold is not stored:
// the row keeps its former password, and the user is told.
bool TForm2::Edit5Exit()
{
    const std::string password = ToAnsi(Edit5->text());
    if (FindUnstorablePasswordChar(password)) {
        passwordRefused_ = true;
        return false;
    }
    passwordRefused_ = false;
    Current().password = ScramblePassword(password);
    return true;
}

void TForm2::RefusePassword()
{
    refusalShown_ = true;
    const std::string password = ToAnsi(Edit5->text());
    const auto pos = FindUnstorablePasswordChar(password);
    const QString ch = pos ? FromAnsi(password.substr(*pos, 1)) : QString();
    QMessageBox::warning(this, windowTitle(),
                         QString("The password cannot be stored: the character \"%1\" (code %2) "
                                 "cannot be kept in ostv.ini. Please choose a password without it.")
                             .arg(ch)
                             .arg(pos ? static_cast<unsigned char>(password[*pos]) : 0));
    Edit5->setFocus(Qt::OtherFocusReason);
    Edit5->selectAll();
}

// Fields stored on leaving them are stored before another control acts, also when that
// control was reached without moving the focus (a keyboard shortcut). False when the
// password could not be stored; the user has been told.
bool TForm2::LeaveFields()
{
    if (Edit1->hasFocus())
        Edit1Exit();
    else if (ComboBox1->hasFocus())
        ComboBox1Exit();
    else if (Edit5->hasFocus())
        Edit5Exit();
    if (passwordRefused_) {
        RefusePassword();
        return false;
    }
    return true;
}

void TForm2::Button3Click()
{
    if (!LeaveFields())
        return;
    const QString start = QFileInfo(Edit2->text()).path();
    const QString chosen =
        QFileDialog::getOpenFileName(this, QString(), start, "Executable (*.exe)");
    if (chosen.isEmpty())
        return;
    if (FindUnencodable(chosen) >= 0) {
        QMessageBox::warning(this, windowTitle(),
                             "The path of this program holds characters that ostv.ini cannot "
                             "hold. Please choose a program whose path has none of them.");
        return;
    }
    Edit2->setText(chosen);
    Current().client = ToAnsi(chosen);
}

void TForm2::ComboBox1Enter()
{
    const QString text = ComboBox1->currentText();
    FillPatchSetList();
    ComboBox1->setEditText(text);
}

void TForm2::LoadFromPatchSet(const std::string& name)
{
    Edit4->setEnabled(false);
    const IniFile patchSet = OpenPatchSet(form1_.AppDir(), name);
    Edit3->setText(FromAnsi(patchSet.ReadString(kCustomSection, "ShardName", "")));
    Edit4->setText(FromAnsi(patchSet.ReadString(kCustomSection, "IP", "")));
}

void TForm2::ComboBox1Change()
{
    const std::string name = ToAnsi(ComboBox1->currentText());
    Current().patch = name;
    if (name != kOsiPatchSet)
        LoadFromPatchSet(name);
    else
        Edit4->setEnabled(true);
}

void TForm2::ComboBox1Exit()
{
    if (ComboBox1->findText(ComboBox1->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        ComboBox1->setEditText(kOsiPatchSet);
    const std::string name = ToAnsi(ComboBox1->currentText());
    Current().patch = name;
    if (name == kOsiPatchSet) {
        Edit4->setEnabled(true);
        return;
    }
    LoadFromPatchSet(name);
}

void TForm2::Button1Click()
{
    Guarded(this, [&] {
        if (!LeaveFields())
            return;
        if (static_cast<int>(rows_.size()) >= kMaxRows) {
            QMessageBox::information(
                this, windowTitle(),
                QString("There can be no more than %1 profiles: the main window has a button "
                        "for %1 profiles only.").arg(kMaxRows));
            return;
        }
        Profile row;
        row.patch = kOsiPatchSet;
        rows_.push_back(row);
        EmptyFields();
        currentRow_ = static_cast<int>(rows_.size()) - 1;
        selecting_ = true;
        StringGrid1->setRowCount(static_cast<int>(rows_.size()));
        selecting_ = false;
        SetGridShard(currentRow_);
        SelectGridRow(currentRow_);
    });
}

void TForm2::Button2Click()
{
    Guarded(this, [&] {
        if (!LeaveFields())
            return;
        if (rows_.size() == 1) {
            rows_[0] = Profile{};
            rows_[0].patch = kOsiPatchSet;
            EmptyFields();
            SetGridShard(0);
            return;
        }
        rows_.erase(rows_.begin() + currentRow_);
        selecting_ = true;
        StringGrid1->removeRow(currentRow_);
        selecting_ = false;
        currentRow_ = std::min(currentRow_, static_cast<int>(rows_.size()) - 1);
        SelectGridRow(currentRow_);
        ShowRow(currentRow_);
    });
}

void TForm2::Button6Click()
{
    if (!LeaveFields() || !form3_)
        return;
    Guarded(this, [&] { form3_->exec(); });
}

void TForm2::Button7Click()
{
    if (!LeaveFields() || !form4_)
        return;
    Guarded(this, [&] { form4_->exec(); });
}

void TForm2::Button4Click()
{
    Guarded(this, [&] {
        if (!LeaveFields())
            return;
        WriteProfiles(form1_.Settings(), rows_);
        form1_.RebuildProfileButtons();
        accept();
    });
}

void TForm2::Button5Click()
{
    passwordRefused_ = false;
    reject();
}

}  // namespace ostv::ui
