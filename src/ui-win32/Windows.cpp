#include "ui-win32/Windows.h"

namespace ostv::win32 {

Windows::Windows(Application& app, const std::string& webAddress, std::function<bool()> giveWayToOtherInstance)
{
    mainWindow = std::make_unique<MainWindow>(app, std::move(giveWayToOtherInstance));
    configurationDialog =
        std::make_unique<ConfigurationDialog>(app.Settings(), app.Dir(), app.Texts(), mainWindow->Handle());
    connectionDialog = std::make_unique<ConnectionDialog>(app.Settings(), app.Texts(), configurationDialog->Handle());
    repairDialog = std::make_unique<RepairDialog>(app.Dir(), app.Settings(), app.Texts(), configurationDialog->Handle());
    aboutDialog = std::make_unique<AboutDialog>(webAddress, app.Services().shellOpen, mainWindow->Handle());

    mainWindow->configurationRequested = [this] { configurationDialog->ShowModal(mainWindow->Handle()); };
    mainWindow->aboutRequested = [this] { aboutDialog->ShowModal(mainWindow->Handle()); };
    configurationDialog->profilesSaved = [this] { mainWindow->profilesSaved(); };
    configurationDialog->connectionRequested = [this] { connectionDialog->ShowModal(configurationDialog->Handle()); };
    configurationDialog->repairRequested = [this] { repairDialog->ShowModal(configurationDialog->Handle()); };
}

HWND Windows::Front() const
{
    for (const Form* dialog : std::initializer_list<const Form*>{connectionDialog.get(), repairDialog.get(),
                                                                 configurationDialog.get(), aboutDialog.get()})
        if (dialog->Modal())
            return dialog->Handle();
    return mainWindow->Handle();
}

}  // namespace ostv::win32
