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
    form1 = std::make_unique<MainWindow>(app, std::move(giveWayToOtherInstance));
    form2 = std::make_unique<TForm2>(app.Settings(), app.Dir(), app.Texts(), form1.get());
    form3 = std::make_unique<TForm3>(app.Settings(), app.Texts(), form2.get());
    form4 = std::make_unique<TForm4>(app.Dir(), app.Settings(), app.Texts(), form2.get());
    form5 = std::make_unique<TForm5>(webAddress, app.Services().shellOpen, form1.get());

    MainWindow* main = form1.get();
    QObject::connect(main, &MainWindow::configurationRequested, form2.get(), [this] { OpenModal(form2.get()); });
    QObject::connect(main, &MainWindow::aboutRequested, form5.get(), [this] { OpenModal(form5.get()); });
    QObject::connect(form2.get(), &TForm2::profilesSaved, main, &MainWindow::profilesSaved);
    QObject::connect(form2.get(), &TForm2::connectionRequested, form3.get(), [this] { OpenModal(form3.get()); });
    QObject::connect(form2.get(), &TForm2::repairRequested, form4.get(), [this] { OpenModal(form4.get()); });
}

}  // namespace ostv::ui
