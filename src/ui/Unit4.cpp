/*
 * Repairs the game client by copying six of its files from a CD folder into Patches\Backup,
 * writing one memo line per step. Every edit of the path field is stored in the settings at once.
 * Each time the program opens the dialog, the captions and the stored path are reloaded. A repair
 * checks, copies and resets the attributes of each file in table order. Afterwards it writes -1 to
 * four patch-set keys, even when the repair threw.
 */
#include "ui/Unit4.h"

#include <QShowEvent>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "settings/Profiles.h"
#include "ui/Codec.h"
#include "ui/ErrorBox.h"
#include "ui/FormStyle.h"

namespace ostv::ui {
namespace {

// Each message field is a key for texts_.Text, not the text shown. The source is relative to the
// CD folder and the destination to the program folder.
struct RepairFile {
    const char* message;
    const char* source;
    const char* destination;
    const char* notFound;
    const char* copyFailed;
    const char* attributesFailed;
};

// The first file has only two error messages: a missing source shares the attribute one.
constexpr RepairFile kFiles[] = {
    {"Repair_Message001", "client\\staidx0.mul", "Patches\\Backup\\staidx0.mul",
     "Repair_Message001_Error002", "Repair_Message001_Error001", "Repair_Message001_Error002"},
    {"Repair_Message002", "client\\statics0.mul", "Patches\\Backup\\statics0.mul",
     "Repair_Message002_Error003", "Repair_Message002_Error001", "Repair_Message002_Error002"},
    {"Repair_Message003", "client\\map0.mul", "Patches\\Backup\\map0.mul",
     "Repair_Message003_Error003", "Repair_Message003_Error001", "Repair_Message003_Error002"},
    {"Repair_Message004", "client\\multi.idx", "Patches\\Backup\\multi.idx",
     "Repair_Message004_Error003", "Repair_Message004_Error001", "Repair_Message004_Error002"},
    {"Repair_Message005", "client\\multi.mul", "Patches\\Backup\\multi.mul",
     "Repair_Message005_Error003", "Repair_Message005_Error001", "Repair_Message005_Error002"},
    {"Repair_Message006", "client\\verdata.mul", "Patches\\Backup\\verdata.mul",
     "Repair_Message006_Error003", "Repair_Message006_Error001", "Repair_Message006_Error002"},
};

// A CD's files are read-only; the copy becomes a plain file its owner can write.
bool EndsWithSeparator(const std::string& path)
{
    // Both separators count. An empty path counts as not ending in one, so it also gets the
    // separator appended.
    return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

}  // namespace

// CustomizeWindowHint drops Qt's default decorations, so the frame keeps only a title, a system
// menu and a close button, with no minimise or maximise.
TForm4::TForm4(std::string appDir, IniFile& settings, const TextSource& texts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      appDir_(std::move(appDir)),
      settings_(settings),
      texts_(texts)
{
    setObjectName("Form4");
    setFont(FormFont());
    StyleGroupBoxes(this);
    setWindowTitle("Ostrevan - Repair");
    FixClientSize(this, 516, 198);

    GroupBox1 = new QGroupBox("Path to Ultima Online CD", this);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setGeometry(0, 0, 513, 41);
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setObjectName("Edit1");
    Edit1->setGeometry(8, 16, 497, 21);
    Edit1->setValidator(new AnsiValidator(this));
    Memo1 = new MemoBox(this);
    Memo1->setObjectName("Memo1");
    Memo1->setGeometry(0, 48, 513, 121);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The memo cannot take focus, so tabbing moves only through the path field, Repair and OK.
    Memo1->setFocusPolicy(Qt::NoFocus);
    Button2 = new QPushButton("&Repair", this);
    Button2->setObjectName("Button2");
    Button2->setGeometry(360, 176, 75, 21);
    // With neither button auto-default and none set as default, Enter in the path field presses no
    // button.
    Button2->setAutoDefault(false);
    Button3 = new QPushButton("&OK", this);
    Button3->setObjectName("Button3");
    Button3->setGeometry(440, 176, 75, 21);
    Button3->setAutoDefault(false);
    setTabOrder(Edit1, Button2);
    setTabOrder(Button2, Button3);

    // Each keystroke writes UOCDPath, so the path is kept even if the dialog is closed without OK.
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Guarded(this, [&] { Edit1Change(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { Guarded(this, [&] { Button2Click(); }); });
    connect(Button3, &QPushButton::clicked, this, &TForm4::Button3Click);
}

void TForm4::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example a restore. Only a show by
    // the program re-centres the dialog and reloads it.
    if (!event->spontaneous()) {
        CentreOnScreen(this);
        Guarded(this, [&] { FormActivate(); });
    }
}

// Appends a new line rather than extending the last one. The success mark in RenewAll relies on
// this.
void TForm4::Report(const char* name)
{
    Memo1->AddLine(FromAnsi(texts_.Text(name)));
}

void TForm4::FormActivate()
{
    setWindowTitle("Ostrevan - " + FromAnsi(texts_.Text("RepairForm_TitleCaption")));
    GroupBox1->setTitle(FromAnsi(texts_.Text("RepairForm_BoxCaption")));
    Button2->setText(FromAnsi(texts_.Text("RepairForm_RepairButtonCaption")));
    Button3->setText(FromAnsi(texts_.Text("RepairForm_OKButtonCaption")));
    // Fitted after setText, since the width depends on the caption of the loaded language.
    FitCaption(Button2);
    FitCaption(Button3);
    // Setting the field fires textChanged, so Edit1Change writes the just-read value straight
    // back.
    Edit1->setText(FromAnsi(settings_.ReadString(kCustomSection, "UOCDPath", "")));
    Report("RepairForm_Message");
}

void TForm4::Edit1Change()
{
    settings_.WriteString(kCustomSection, "UOCDPath", ToAnsi(Edit1->text()));
}

void TForm4::Button2Click()
{
    // The Enable guard re-enables the button on every exit from this method, including the rethrow
    // below, so a failed repair never leaves Repair greyed out.
    Button2->setEnabled(false);
    struct Enable {
        QPushButton* button;
        ~Enable() { button->setEnabled(true); }
    } enableAgain{Button2};
    Memo1->ClearNow();
    // Writes -1 under each of the four keys in the custom section.
    auto markForRebuild = [&] {
        for (const char* key : {"PSStatic", "PSMap", "PSMulti", "PSVerdata"})
            settings_.WriteString(kCustomSection, key, "-1");
    };
    // The catch writes the markers and rethrows, so they are written however RenewAll ends. The
    // exception still reaches the Guarded wrapper around this handler.
    try {
        RenewAll();
    } catch (...) {
        markForRebuild();
        throw;
    }
    markForRebuild();
}

void TForm4::RenewAll()
{
    // Reads the path from the field at click time, which equals what Edit1Change last stored.
    std::string cd = ToAnsi(Edit1->text());
    if (!EndsWithSeparator(cd))
        cd += JoinPath("", "\\");
    // Files are independent: a failed check or copy reports its own message and moves on to the
    // next entry.
    for (const RepairFile& file : kFiles) {
        Report(file.message);
        const std::string source = JoinPath(cd, file.source);
        const std::string destination = JoinPath(appDir_, file.destination);
        if (!FileExists(source)) {
            Report(file.notFound);
            continue;
        }
        if (!CopyFileReplacing(source, destination)) {
            Report(file.copyFailed);
            continue;
        }
        // On success the last memo line is still the one Report(file.message) added for this file,
        // so " OK" lands on that file's line.
        if (ResetFileAttributes(destination))
            Memo1->ReplaceLastLine(Memo1->Lines().last() + " OK");
        else
            Report(file.attributesFailed);
    }
}

void TForm4::Button3Click()
{
    accept();
}

}  // namespace ostv::ui
