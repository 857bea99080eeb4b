/*
 * Builds the five windows with their Qt parents and wires their signals. Each dialog opens modally
 * through OpenModal when its signal fires, and saved profiles go back to the main window.
 */
#include "ui/Windows.h"

#include "ui/ErrorBox.h"

namespace ostv::ui {

namespace {

// Runs the dialog's event loop inside Guarded and ignores its result.
void OpenModal(QDialog* dialog)
{
    Guarded(dialog, [&] { dialog->exec(); });
}

}  // namespace

Windows::Windows(Application& app, const std::string& webAddress, std::function<bool()> giveWayToOtherInstance)
{
    // The main window comes first because the others are parented to it or to the configuration
    // dialog. The members are destroyed in reverse order, so each child dialog goes before its
    // parent.
    mainWindow = std::make_unique<MainWindow>(app, std::move(giveWayToOtherInstance));
    configurationDialog = std::make_unique<ConfigurationDialog>(app.Settings(), app.Dir(), app.Texts(), mainWindow.get());
    connectionDialog = std::make_unique<ConnectionDialog>(app.Settings(), app.Texts(), configurationDialog.get());
    repairDialog = std::make_unique<RepairDialog>(app.Dir(), app.Settings(), app.Texts(), configurationDialog.get());
    aboutDialog = std::make_unique<AboutDialog>(webAddress, app.Services().shellOpen, mainWindow.get());

    MainWindow* main = mainWindow.get();
    ConfigurationDialog* configuration = configurationDialog.get();
    // Using the dialog as context drops the connection if the dialog is destroyed. The lambdas
    // below capture this, so the Windows object must stay where it was built while the connections
    // live.
    QObject::connect(main, &MainWindow::configurationRequested, configuration, [configuration] { OpenModal(configuration); });
    QObject::connect(main, &MainWindow::aboutRequested, aboutDialog.get(), [this] { OpenModal(aboutDialog.get()); });
    // Forwards the saved profiles straight to the main window's slot.
    QObject::connect(configuration, &ConfigurationDialog::profilesSaved, main, &MainWindow::profilesSaved);
    QObject::connect(configuration, &ConfigurationDialog::connectionRequested, connectionDialog.get(),
                     [this] { OpenModal(connectionDialog.get()); });
    QObject::connect(configuration, &ConfigurationDialog::repairRequested, repairDialog.get(),
                     [this] { OpenModal(repairDialog.get()); });
}

}  // namespace ostv::ui
