#include "ui-win32/Windows.h"

namespace ostv::win32 {

Windows::Windows(Application& app, const std::string& webAddress, std::function<bool()> giveWayToOtherInstance)
{
    form1 = std::make_unique<MainWindow>(app, std::move(giveWayToOtherInstance));
    form2 = std::make_unique<TForm2>(app.Settings(), app.Dir(), app.Texts(), form1->Handle());
    form3 = std::make_unique<TForm3>(app.Settings(), app.Texts(), form2->Handle());
    form4 = std::make_unique<TForm4>(app.Dir(), app.Settings(), app.Texts(), form2->Handle());
    form5 = std::make_unique<TForm5>(webAddress, app.Services().shellOpen, form1->Handle());

    form1->configurationRequested = [this] { form2->ShowModal(form1->Handle()); };
    form1->aboutRequested = [this] { form5->ShowModal(form1->Handle()); };
    form2->profilesSaved = [this] { form1->profilesSaved(); };
    form2->connectionRequested = [this] { form3->ShowModal(form2->Handle()); };
    form2->repairRequested = [this] { form4->ShowModal(form2->Handle()); };
}

HWND Windows::Front() const
{
    for (const Form* dialog : {static_cast<const Form*>(form3.get()), static_cast<const Form*>(form4.get()),
                               static_cast<const Form*>(form2.get()), static_cast<const Form*>(form5.get())})
        if (dialog->Modal())
            return dialog->Handle();
    return form1->Handle();
}

}  // namespace ostv::win32
