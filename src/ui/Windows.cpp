#include "ui/Windows.h"

#include "ui/ErrorBox.h"

namespace ostv::ui {

namespace {

void OpenModal(QDialog* dialog)
{
    Guarded(dialog, [&] { dialog->exec(); });
}

}  // namespace

Windows::Windows(Application& app, const std::string& webAddress, std::function<bool()> giveWayToOtherInstance)
{
    form1 = std::make_unique<TForm1>(app, std::move(giveWayToOtherInstance));
    configurationDialog = std::make_unique<ConfigurationDialog>(app.Settings(), app.Dir(), app.Texts(), form1.get());
    connectionDialog = std::make_unique<ConnectionDialog>(app.Settings(), app.Texts(), configurationDialog.get());
    repairDialog = std::make_unique<RepairDialog>(app.Dir(), app.Settings(), app.Texts(), configurationDialog.get());
    aboutDialog = std::make_unique<AboutDialog>(webAddress, app.Services().shellOpen, form1.get());

    TForm1* main = form1.get();
    ConfigurationDialog* configuration = configurationDialog.get();
    QObject::connect(main, &TForm1::configurationRequested, configuration, [configuration] { OpenModal(configuration); });
    QObject::connect(main, &TForm1::aboutRequested, aboutDialog.get(), [this] { OpenModal(aboutDialog.get()); });
    QObject::connect(configuration, &ConfigurationDialog::profilesSaved, main, &TForm1::RebuildProfileButtons);
    QObject::connect(configuration, &ConfigurationDialog::connectionRequested, connectionDialog.get(),
                     [this] { OpenModal(connectionDialog.get()); });
    QObject::connect(configuration, &ConfigurationDialog::repairRequested, repairDialog.get(),
                     [this] { OpenModal(repairDialog.get()); });
}

}  // namespace ostv::ui
