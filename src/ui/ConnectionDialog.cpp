/*
 * Wires the proxy dialog's check box and two fields to a ConnectionPresenter. The form is built
 * from its description, and each edit is passed on at once. Each showing the program asks for
 * reloads the captions and stored values. Closing in any way goes through done, which keeps the
 * dialog open for a port the presenter rejects.
 */
#include "ui/ConnectionDialog.h"

#include <QMessageBox>
#include <QShowEvent>

#include "presenters/WindowDescriptions.h"
#include "ui/Codec.h"
#include "ui/ErrorBox.h"
#include "ui/FormBuilder.h"
#include "ui/FormStyle.h"

namespace ostv::ui {

ConnectionDialog::ConnectionDialog(IniFile& settings, const TextSource& texts, QWidget* parent)
    : QDialog(parent), presenter_(settings), texts_(texts)
{
    // The widgets must exist before Control looks them up by object name; a name the form lacks
    // throws std::logic_error.
    BuildForm(this, ConnectionDialogDescription());
    useProxyCheck_ = Control<QCheckBox>(this, "CheckBox1");
    proxyEdit_ = Control<QLineEdit>(this, "Edit1");
    portEdit_ = Control<QLineEdit>(this, "Edit2");
    okButton_ = Control<QPushButton>(this, "Button1");

    // Every change is stored, also the program's own setting of the fields at activation.
    connect(useProxyCheck_, &QCheckBox::toggled, this, [this] { Guarded(this, [&] { onUseProxyChanged(); }); });
    connect(proxyEdit_, &QLineEdit::textChanged, this, [this] { Guarded(this, [&] { onProxyChanged(); }); });
    connect(portEdit_, &QLineEdit::textChanged, this, [this] { Guarded(this, [&] { onPortChanged(); }); });
    connect(okButton_, &QPushButton::clicked, this, &ConnectionDialog::accept);
}

void ConnectionDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimised window;
    // only a show the program asks for centres the dialog and reloads it.
    if (!event->spontaneous()) {
        CentreOnScreen(this);
        onActivated();
    }
}

void ConnectionDialog::onActivated()
{
    Guarded(this, [&] { ApplyCaptions(this, ConnectionDialogDescription(), texts_); });
    const ConnectionSettings shown = presenter_.Load();
    // Each setter is guarded on its own, so an error in one still lets the others be filled.
    Guarded(this, [&] { useProxyCheck_->setChecked(shown.useProxy); });
    Guarded(this, [&] { proxyEdit_->setText(FromAnsi(shown.proxy)); });
    Guarded(this, [&] { portEdit_->setText(QString::number(shown.port)); });
}

void ConnectionDialog::onUseProxyChanged()
{
    presenter_.UseProxyChanged(useProxyCheck_->isChecked());
}

void ConnectionDialog::onProxyChanged()
{
    presenter_.ProxyChanged(ToAnsi(proxyEdit_->text()));
}

void ConnectionDialog::onPortChanged()
{
    presenter_.PortChanged(ToAnsi(portEdit_->text()));
}

void ConnectionDialog::done(int result)
{
    const std::string refusal = ConnectionPresenter::PortRefusal(ToAnsi(portEdit_->text()));
    // An empty refusal means the port is accepted. Otherwise the dialog stays open with the port
    // text selected for retyping, whatever result was asked for.
    if (!refusal.empty()) {
        QMessageBox::warning(this, windowTitle(), FromAnsi(refusal));
        portEdit_->setFocus(Qt::OtherFocusReason);
        portEdit_->selectAll();
        return;
    }
    QDialog::done(result);
}

}  // namespace ostv::ui
