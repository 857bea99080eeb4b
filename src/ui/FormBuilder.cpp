/*
 * Turns a window description into Qt widgets. BuildForm sets the window's frame, font, title,
 * fixed size and colour, then creates each control under its described parent, places it and
 * chains the keyboard order. ApplyCaptions runs afterwards with a language pack: it swaps in
 * translated texts and resizes controls that follow their caption. It then re-lays the button row
 * to the widths the new captions need and condenses button captions that still overflow.
 */
#include "ui/FormBuilder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "presenters/ButtonRow.h"

#include "ui/CGauge.h"
#include "ui/Codec.h"
#include "ui/FormStyle.h"
#include "ui/MemoBox.h"

namespace ostv::ui {
namespace {

// Every frame keeps a title bar without minimise or maximise buttons. Bare drops the system menu
// and close button, and Main is a top-level window rather than a dialog. Dialog, like any unlisted
// value, falls to the final return.
Qt::WindowFlags FrameFlags(Frame frame)
{
    const Qt::WindowFlags fixed = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    switch (frame) {
    case Frame::Bare:
        return Qt::Dialog | fixed;
    case Frame::Main:
        return Qt::Window | fixed | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    case Frame::Dialog:
        break;
    }
    return Qt::Dialog | fixed | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}

QColor ToQColor(Colour c)
{
    return QColor(c.red, c.green, c.blue);
}

// A background goes to both the Window and Base roles, so containers and text fields alike take
// it, with auto-fill so it is painted. The palette is replaced only when a colour is given;
// otherwise the widget keeps the one it inherits.
void SetColours(QWidget* widget, const std::optional<Colour>& background, const std::optional<Colour>& foreground)
{
    QPalette palette = widget->palette();
    if (background) {
        palette.setColor(QPalette::Window, ToQColor(*background));
        palette.setColor(QPalette::Base, ToQColor(*background));
        widget->setAutoFillBackground(true);
    }
    if (foreground) {
        palette.setColor(QPalette::WindowText, ToQColor(*foreground));
        palette.setColor(QPalette::Text, ToQColor(*foreground));
    }
    if (background || foreground)
        widget->setPalette(palette);
}

QLineEdit* MakeEdit(QWidget* parent, QValidator* validator)
{
    auto* edit = new QLineEdit(parent);
    edit->setValidator(validator);
    return edit;
}

// Check boxes, buttons and group boxes get the marked caption; labels get the plain caption text.
// Every edit and combo box shares the one validator. A kind the switch does not handle yields a
// plain QWidget.
QWidget* MakeWidget(const ControlDescription& c, QWidget* parent, QValidator* validator)
{
    const QString caption = FromAnsi(MarkedCaption(c));
    switch (c.kind) {
    case ControlKind::Label: {
        auto* label = new QLabel(FromAnsi(c.caption.text), parent);
        if (c.sizing == Sizing::ToCaption) {
            // A condensed face keeps a label that takes its caption's width clear of the
            // fields beside it.
            QFont condensed = FormFont();
            condensed.setStretch(QFont::Condensed);
            label->setFont(condensed);
        }
        return label;
    }
    case ControlKind::Edit:
        return MakeEdit(parent, validator);
    case ControlKind::PasswordEdit: {
        QLineEdit* edit = MakeEdit(parent, validator);
        edit->setEchoMode(QLineEdit::Password);
        return edit;
    }
    case ControlKind::ComboBox: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setCompleter(nullptr);  // typed text stays as typed
        combo->setValidator(validator);
        return combo;
    }
    case ControlKind::CheckBox:
        return new QCheckBox(caption, parent);
    case ControlKind::PushButton: {
        auto* button = new QPushButton(caption, parent);
        // Without auto-default, a button does not become the dialog's default when it takes focus,
        // so Enter does not press whichever button is focused.
        button->setAutoDefault(false);
        return button;
    }
    case ControlKind::GroupBox:
        return new QGroupBox(caption, parent);
    case ControlKind::Panel: {
        auto* panel = new QFrame(parent);
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        return panel;
    }
    case ControlKind::Grid:
        return new QTableWidget(parent);
    case ControlKind::Memo: {
        auto* memo = new MemoBox(parent);
        if (c.scrollBar)
            memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        return memo;
    }
    case ControlKind::Gauge:
        return new CGauge(parent);
    case ControlKind::Image:
        return new QLabel(parent);
    }
    return new QWidget(parent);
}

}  // namespace

void BuildForm(QWidget* form, const WindowDescription& d)
{
    form->setWindowFlags(FrameFlags(d.frame));
    form->setObjectName(QString::fromStdString(d.name));
    form->setFont(FormFont());
    form->setWindowTitle(FromAnsi(d.title.text));
    FixClientSize(form, d.clientWidth, d.clientHeight);
    SetColours(form, d.background, std::nullopt);

    QString styleSheet;
    // Owned by the form and shared by every edit and combo box the form makes.
    auto* validator = new AnsiValidator(form);
    std::map<std::string, QWidget*> made;
    for (const ControlDescription& c : d.controls) {
        // A control's parent must come earlier in the list: made.at throws std::out_of_range for a
        // parent not yet created.
        QWidget* parent = c.parent.empty() ? form : made.at(c.parent);
        QWidget* widget = MakeWidget(c, parent, validator);
        widget->setObjectName(QString::fromStdString(c.name));
        widget->setGeometry(c.place.left, c.place.top, c.place.width, c.place.height);
        widget->setEnabled(c.enabled);
        widget->setToolTip(FromAnsi(c.hint.text));
        SetColours(widget, c.background, c.foreground);
        if (!c.TabStop())
            widget->setFocusPolicy(Qt::NoFocus);
        // Any group box puts the shared group-box style in the sheet; the password rules below are
        // appended to it, and the whole sheet is set on the form once.
        if (c.kind == ControlKind::GroupBox)
            styleSheet = GroupBoxStyle();
        made[c.name] = widget;
    }
    for (const ControlDescription& c : d.controls)
        if (c.kind == ControlKind::PasswordEdit)
            styleSheet += QString("QLineEdit#%1 { lineedit-password-character: 42; }").arg(QString::fromStdString(c.name));
    if (!styleSheet.isEmpty())
        form->setStyleSheet(styleSheet);

    // setTabOrder is chained pairwise, so for controls A, B, C the calls are (A, B) then (B, C).
    const auto order = d.TabOrder();
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(made.at(order[i - 1]->name), made.at(order[i]->name));
}

void ApplyCaptions(QWidget* form, const WindowDescription& d, const TextSource& texts)
{
    // Only texts marked as coming from the language pack are replaced; the stored texts BuildForm
    // set stay.
    if (d.title.FromLanguagePack())
        form->setWindowTitle(FromAnsi(CaptionText(d.title, texts)));
    for (const ControlDescription& c : d.controls) {
        QWidget* widget = Control(form, c.name.c_str());
        if (c.hint.FromLanguagePack())
            widget->setToolTip(FromAnsi(CaptionText(c.hint, texts)));
        if (!c.caption.FromLanguagePack())
            continue;
        const QString text = FromAnsi(CaptionText(c.caption, texts));
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            button->setText(text);
        else if (auto* box = qobject_cast<QGroupBox*>(widget))
            box->setTitle(text);
        else if (auto* label = qobject_cast<QLabel*>(widget))
            label->setText(text);
        // ToCaption grows or shrinks the control to its new text. WidenToCaption only widens,
        // never below the described width, and keeps the described height.
        if (c.sizing == Sizing::ToCaption)
            widget->adjustSize();
        else if (c.sizing == Sizing::WidenToCaption)
            widget->resize(std::max(c.place.width, widget->sizeHint().width()), c.place.height);
    }

    // A longer translation widens its button rather than squeezing its caption.
    std::vector<int> needed;
    for (const std::string& name : d.buttonRow)
        needed.push_back(CaptionWidth(Control<QAbstractButton>(form, name.c_str())) + kCaptionMargin);
    // needed holds one width per button-row name in order, and placed is applied back to those
    // names by the same index.
    const std::vector<Placement> placed = FitButtonRow(d, needed);
    for (std::size_t i = 0; i < placed.size(); ++i)
        Control(form, d.buttonRow[i].c_str())
            ->setGeometry(placed[i].left, placed[i].top, placed[i].width, placed[i].height);
    // After the row is re-laid, a translated caption still wider than its button is set in the
    // condensed face.
    for (const ControlDescription& c : d.controls)
        if (c.kind == ControlKind::PushButton && c.caption.FromLanguagePack())
            FitCaption(Control<QAbstractButton>(form, c.name.c_str()));
}

}  // namespace ostv::ui
