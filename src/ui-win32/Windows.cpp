#include "ui-win32/Windows.h"

namespace ostv::win32 {

Windows::Windows(Application& app, const std::string& webAddress, std::function<bool()> giveWayToOtherInstance)
{
    form1 = std::make_unique<TForm1>(app, std::move(giveWayToOtherInstance));
    configurationDialog =
        std::make_unique<ConfigurationDialog>(app.Settings(), app.Dir(), app.Texts(), form1->Handle());
    connectionDialog = std::make_unique<ConnectionDialog>(app.Settings(), app.Texts(), configurationDialog->Handle());
    repairDialog = std::make_unique<RepairDialog>(app.Dir(), app.Settings(), app.Texts(), configurationDialog->Handle());
    aboutDialog = std::make_unique<AboutDialog>(webAddress, app.Services().shellOpen, form1->Handle());

    form1->configurationRequested = [this] { configurationDialog->ShowModal(form1->Handle()); };
    form1->aboutRequested = [this] { aboutDialog->ShowModal(form1->Handle()); };
    configurationDialog->profilesSaved = [this] { form1->RebuildProfileButtons(); };
    configurationDialog->connectionRequested = [this] { connectionDialog->ShowModal(configurationDialog->Handle()); };
    configurationDialog->repairRequested = [this] { repairDialog->ShowModal(configurationDialog->Handle()); };
}

HWND Windows::Front() const
{
    for (const Form* dialog : std::initializer_list<const Form*>{connectionDialog.get(), repairDialog.get(),
                                                                 configurationDialog.get(), aboutDialog.get()})
        if (dialog->Modal())
            return dialog->Handle();
    return form1->Handle();
}

}  // namespace ostv::win32
