// Ostrevan: started in the game client's directory, it prepares and starts the client for
// one shard at a time.
#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <cstdio>
#include <memory>

#include "langpack/LangPack.h"
#include "launch/ClientDetection.h"
#include "platform/ApplicationWindow.h"
#include "platform/Error.h"
#include "platform/Paths.h"
#include "platform/ShellOpen.h"
#include "ui/Codec.h"
#include "ui/FormStyle.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"
#include "ui/Unit5.h"
#ifdef OSTV_HAVE_UPDATE
#include "update/AutoUpdate.h"
#endif

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(ostv::kApplicationTitle);
    QApplication::setFont(ostv::ui::FormFont());

    // Without the language pack there is nothing to say to the user in their language.
    std::unique_ptr<ostv::LangPack> texts;
    try {
        texts = ostv::LangPack::Load(ostv::LangPackBesideExecutable());
    } catch (const std::exception& e) {
        const std::string text = ostv::ErrorBoxText(e.what());
        std::fprintf(stderr, "ostrevan: %s\n", text.c_str());
        QMessageBox::critical(nullptr, ostv::kApplicationTitle, ostv::ui::FromAnsi(text));
        return 1;
    }

    std::unique_ptr<ostv::ApplicationWindow> appWindow = ostv::ApplicationWindow::Create(ostv::kApplicationTitle);
    const std::uint64_t ownHandle = appWindow->Handle();

    ostv::ui::MainWindowServices services;
    services.isClientRunning = [](const ostv::Progress& progress) { return ostv::IsClientRunning(progress); };
    services.giveWayToOtherInstance = [ownHandle] { return ostv::GiveWayToOtherInstance(ownHandle); };
#ifdef OSTV_HAVE_UPDATE
    services.runAutoUpdate = [](const ostv::UpdateEnvironment& env, ostv::IniFile& patchSet) {
        return ostv::RunAutoUpdate(env, patchSet);
    };
#else
    services.runAutoUpdate = [](const ostv::UpdateEnvironment&, ostv::IniFile&) { return false; };
#endif
    services.shellOpen = [](const std::string& path) { ostv::ShellOpen(path); };

    // The five windows, in this order; the dialogs stay hidden until opened.
    ostv::ui::TForm1 form1(ostv::ApplicationDirectory(), *texts, services);
    ostv::ui::TForm2 form2(form1);
    ostv::ui::TForm3 form3(form1.Settings(), *texts, &form2);
    ostv::ui::TForm4 form4(form1.AppDir(), form1.Settings(), *texts, &form2);
    ostv::ui::TForm5 form5(OSTV_WEB_ADDRESS, services.shellOpen, &form1);
    form1.SetDialogs(&form2, &form5);
    form2.SetDialogs(&form3, &form4);

    // Another instance asking this one to come to the front.
    auto bringToFront = [&] {
        if (appWindow->TakeActivationRequests()) {
            QWidget* top = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : &form1;
            top->show();
            top->raise();
            top->activateWindow();
        }
    };
    std::unique_ptr<QSocketNotifier> notifier;
    if (appWindow->EventFd() >= 0) {
        notifier = std::make_unique<QSocketNotifier>(appWindow->EventFd(), QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, bringToFront);
    }
    appWindow->SetActivationHandler(bringToFront);

    form1.show();
    return app.exec();
}
