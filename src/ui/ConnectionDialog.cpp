#include "ui/ConnectionDialog.h"

#include <QMessageBox>
#include <QShowEvent>
#include <algorithm>

#include "ui/Codec.h"
#include "ui/ErrorBox.h"
#include "ui/FormStyle.h"

namespace ostv::ui {

TForm3::TForm3(IniFile& settings, const TextSource& texts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      presenter_(settings),
      texts_(texts)
{
    setObjectName("Form3");
    setFont(FormFont());
    StyleGroupBoxes(this);
    setWindowTitle("Ostrevan - Connection");
    FixClientSize(this, 457, 65);

    auto* validator = new AnsiValidator(this);
    GroupBox1 = new QGroupBox("Proxy", this);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setGeometry(0, 0, 457, 65);
    CheckBox1 = new QCheckBox("Use Proxy", GroupBox1);
    CheckBox1->setObjectName("CheckBox1");
    CheckBox1->setGeometry(8, 16, 97, 17);
    Label1 = new QLabel("Proxy", this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(8, 42, 26, 13);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setGeometry(40, 38, 257, 21);
    Edit1->setValidator(validator);
    Label2 = new QLabel("Port", this);
    Label2->setObjectName("Label2");
    Label2->setGeometry(304, 42, 19, 13);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName("Edit2");
    Edit2->setGeometry(328, 38, 41, 21);
    Edit2->setValidator(validator);
    Button1 = new QPushButton("&OK", this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(376, 38, 73, 21);
    Button1->setAutoDefault(false);
    // The labels take the width of their caption, as the form's labels did; a condensed face
    // keeps them clear of the fields beside them.
    QFont labelFont = FormFont();
    labelFont.setStretch(QFont::Condensed);
    Label1->setFont(labelFont);
    Label2->setFont(labelFont);
    Label1->raise();
    Edit1->raise();
    Label2->raise();
    Edit2->raise();
    Button1->raise();

    setTabOrder(CheckBox1, Edit1);
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Button1);

    // Every change is stored, also the program's own setting of the fields at activation.
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { Guarded(this, [&] { CheckBox1Click(); }); });
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Guarded(this, [&] { Edit1Change(); }); });
    connect(Edit2, &QLineEdit::textChanged, this, [this] { Guarded(this, [&] { Edit2Change(); }); });
    connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
}

void TForm3::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        CentreOnScreen(this);
        FormActivate();
    }
}

void TForm3::FormActivate()
{
    auto text = [&](const char* name) { return FromAnsi(texts_.Text(name)); };
    Guarded(this, [&] {
        setWindowTitle("Ostrevan - " + text("ConnectionForm_TitleCaption"));
        GroupBox1->setTitle(text("ConnectionForm_BoxCaption"));
        CheckBox1->setText(text("ConnectionForm_CheckBoxCaption"));
        Label1->setText(text("ConnectionForm_ProxyCaption"));
        Label2->setText(text("ConnectionForm_PortCaption"));
        FitCaption(Button1);
        // Nothing lies right of the check box: it takes the width its caption needs.
        CheckBox1->resize(std::max(97, CheckBox1->sizeHint().width()), 17);
        Label1->adjustSize();
        Label2->adjustSize();
        Label1->move(8, 42);
        Label2->move(304, 42);
        Button1->setText(text("ConnectionForm_OKButtonCaption"));
    });
    const ConnectionSettings shown = presenter_.Load();
    Guarded(this, [&] { CheckBox1->setChecked(shown.useProxy); });
    Guarded(this, [&] { Edit1->setText(FromAnsi(shown.proxy)); });
    Guarded(this, [&] { Edit2->setText(QString::number(shown.port)); });
}

void TForm3::CheckBox1Click()
{
    presenter_.UseProxyChanged(CheckBox1->isChecked());
}

void TForm3::Edit1Change()
{
    presenter_.ProxyChanged(ToAnsi(Edit1->text()));
}

void TForm3::Edit2Change()
{
    presenter_.PortChanged(ToAnsi(Edit2->text()));
}

void TForm3::Button1Click()
{
    accept();
}

void TForm3::done(int result)
{
    const std::string refusal = ConnectionPresenter::PortRefusal(ToAnsi(Edit2->text()));
    if (!refusal.empty()) {
        QMessageBox::warning(this, windowTitle(), FromAnsi(refusal));
        Edit2->setFocus(Qt::OtherFocusReason);
        Edit2->selectAll();
        return;
    }
    QDialog::done(result);
}

}  // namespace ostv::ui
