#pragma once
// The connection dialog (TForm3): the proxy settings of the auto-update, stored at every
// change by its presenter.
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "langpack/TextSource.h"
#include "presenters/ConnectionPresenter.h"

namespace ostv::ui {

class ConnectionDialog : public QDialog {
    Q_OBJECT
public:
    ConnectionDialog(IniFile& settings, const TextSource& texts, QWidget* parent = nullptr);

    // OK, the close box and Escape all end here; a port that is no number keeps the dialog open.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onActivated();
    void onUseProxyChanged();
    void onProxyChanged();
    void onPortChanged();

    ConnectionPresenter presenter_;
    const TextSource& texts_;
    QCheckBox* useProxyCheck_;
    QLineEdit* proxyEdit_;
    QLineEdit* portEdit_;
    QPushButton* okButton_;
};

}  // namespace ostv::ui
