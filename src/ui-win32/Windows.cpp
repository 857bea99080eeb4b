/*
 * Creates the main window at once and each dialog on its first request, wiring their callbacks
 * together. The main window's configuration and about requests show those dialogs modally, owned
 * by the main window. The configuration dialog's connection and repair requests show those dialogs
 * modally, owned by the configuration dialog, and its profilesSaved is forwarded to the main
 * window. Front checks the dialogs in a fixed order for one that is modal.
 */
#include "ui-win32/Windows.h"

#include <utility>

namespace ostv::win32 {

// Making the dialogs at start took a good part of the program's start-up under Wine.
Windows::Windows(Application& app, std::string webAddress, std::function<bool()> giveWayToOtherInstance)
    : app_(app), webAddress_(std::move(webAddress))
{
    // The main window has to exist before any dialog, because each dialog takes its handle or the
    // configuration dialog's handle as owner.
    mainWindow = std::make_unique<MainWindow>(app, std::move(giveWayToOtherInstance));
    mainWindow->configurationRequested = [this] { Configuration().ShowModal(mainWindow->Handle()); };
    mainWindow->aboutRequested = [this] { About().ShowModal(mainWindow->Handle()); };
}

ConfigurationDialog& Windows::Configuration()
{
    if (!configurationDialog_) {
        auto dialog = std::make_unique<ConfigurationDialog>(app_.Settings(), app_.Dir(), app_.Texts(),
                                                            mainWindow->Handle());
        dialog->profilesSaved = [this] { mainWindow->profilesSaved(); };
        // The lambdas read configurationDialog_ when they run. By then it is set, because the
        // dialog is moved into it below before it can be shown.
        dialog->connectionRequested = [this] { Connection().ShowModal(configurationDialog_->Handle()); };
        dialog->repairRequested = [this] { Repair().ShowModal(configurationDialog_->Handle()); };
        configurationDialog_ = std::move(dialog);
    }
    return *configurationDialog_;
}

ConnectionDialog& Windows::Connection()
{
    if (!connectionDialog_)
        connectionDialog_ = std::make_unique<ConnectionDialog>(app_.Settings(), app_.Texts(), Configuration().Handle());
    return *connectionDialog_;
}

RepairDialog& Windows::Repair()
{
    if (!repairDialog_)
        repairDialog_ = std::make_unique<RepairDialog>(app_.Dir(), app_.Settings(), app_.Texts(), Configuration().Handle());
    return *repairDialog_;
}

AboutDialog& Windows::About()
{
    if (!aboutDialog_)
        aboutDialog_ = std::make_unique<AboutDialog>(webAddress_, app_.Services().shellOpen, mainWindow->Handle());
    return *aboutDialog_;
}

HWND Windows::Front() const
{
    // Connection and repair come before configuration because they open on top of it, so the
    // topmost modal dialog is found first; the first match wins.
    for (const Form* dialog : std::initializer_list<const Form*>{connectionDialog_.get(), repairDialog_.get(),
                                                                 configurationDialog_.get(), aboutDialog_.get()})
        if (dialog && dialog->Modal())
            return dialog->Handle();
    return mainWindow->Handle();
}

}  // namespace ostv::win32
