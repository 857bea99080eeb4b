#include "ui/RepairDialog.h"

#include <QShowEvent>

#include "ui/Codec.h"
#include "ui/ErrorBox.h"
#include "ui/FormStyle.h"

namespace ostv::ui {
namespace {

// The dialog's box as the view of the repair's messages; the repair has no gauge.
class MemoView final : public ProgressView {
public:
    explicit MemoView(MemoBox& memo) : memo_(memo) {}
    void LinesCleared() override { memo_.ClearNow(); }
    void LineAdded(const std::string& text) override { memo_.AddLine(FromAnsi(text)); }
    void LastLineReplaced(const std::string& text) override { memo_.ReplaceLastLine(FromAnsi(text)); }
    void GaugeChanged(int, int, int, int) override {}

private:
    MemoBox& memo_;
};

}  // namespace

TForm4::TForm4(const GameDirectory& dir, IniFile& settings, const TextSource& texts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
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
    Memo1->setFocusPolicy(Qt::NoFocus);
    view_ = std::make_unique<MemoView>(*Memo1);
    presenter_ = std::make_unique<RepairPresenter>(dir, settings, texts, *view_);
    Button2 = new QPushButton("&Repair", this);
    Button2->setObjectName("Button2");
    Button2->setGeometry(360, 176, 75, 21);
    Button2->setAutoDefault(false);
    Button3 = new QPushButton("&OK", this);
    Button3->setObjectName("Button3");
    Button3->setGeometry(440, 176, 75, 21);
    Button3->setAutoDefault(false);
    setTabOrder(Edit1, Button2);
    setTabOrder(Button2, Button3);

    connect(Edit1, &QLineEdit::textChanged, this, [this] { Guarded(this, [&] { Edit1Change(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { Guarded(this, [&] { Button2Click(); }); });
    connect(Button3, &QPushButton::clicked, this, &TForm4::Button3Click);
}

void TForm4::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        CentreOnScreen(this);
        Guarded(this, [&] { FormActivate(); });
    }
}

void TForm4::FormActivate()
{
    setWindowTitle("Ostrevan - " + FromAnsi(texts_.Text("RepairForm_TitleCaption")));
    GroupBox1->setTitle(FromAnsi(texts_.Text("RepairForm_BoxCaption")));
    Button2->setText(FromAnsi(texts_.Text("RepairForm_RepairButtonCaption")));
    Button3->setText(FromAnsi(texts_.Text("RepairForm_OKButtonCaption")));
    FitCaption(Button2);
    FitCaption(Button3);
    const std::string cdPath = presenter_->Open();
    Edit1->setText(FromAnsi(cdPath));
}

void TForm4::Edit1Change()
{
    presenter_->CdPathChanged(ToAnsi(Edit1->text()));
}

void TForm4::Button2Click()
{
    Button2->setEnabled(false);
    struct Enable {
        QPushButton* button;
        ~Enable() { button->setEnabled(true); }
    } enableAgain{Button2};
    presenter_->Repair(ToAnsi(Edit1->text()));
}

void TForm4::Button3Click()
{
    accept();
}

}  // namespace ostv::ui
