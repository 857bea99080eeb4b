/*
 * Runs the program with its window. A language pack that fails to load ends the run with status 1.
 * With chooseGameDir, the user picks a game directory, and choosing none ends the run with status
 * 0 before any window appears. The rest builds the application window used for activation
 * requests, the Application and its Windows. It routes activation requests and stop signals to the
 * windows, then returns the Qt event loop's exit status.
 */
#include "app/WindowFront.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/Application.h"
#include "langpack/LangPack.h"
#include "launch/ClientDetection.h"
#include "platform/ApplicationWindow.h"
#include "platform/Error.h"
#include "platform/Paths.h"
#include "platform/RememberedGameDirectory.h"
#include "platform/StopSignals.h"
#include "ui/Codec.h"
#include "ui/FormStyle.h"
#include "ui/GameDirectoryPicker.h"
#include "ui/Windows.h"

namespace ostv {

using namespace ui;

int RunWindowFront(int& argc, char** argv, const WindowStart& start)
{
    // Must exist before the message boxes and widgets below, which all need a QApplication.
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(kApplicationTitle);
    QApplication::setFont(FormFont());

    // Without the language pack there is nothing to say to the user in their language.
    std::unique_ptr<LangPack> texts;
    try {
        texts = LangPack::Load(start.langPack);
    } catch (const std::exception& e) {
        const std::string text = ErrorBoxText(e.what());
        // The error goes to stderr as well as to the message box.
        std::fprintf(stderr, "ostrevan: %s\n", text.c_str());
        QMessageBox::critical(nullptr, kApplicationTitle, FromAnsi(text));
        return 1;
    }

    GameDirectory gameDir = start.gameDir;
    if (start.chooseGameDir) {
        try {
            const std::optional<std::string> chosen = EnterChosenGameDirectory([] { return ui::PickGameDirectory(nullptr); });
            if (!chosen)
                return 0;
            gameDir = GameDirectory(*chosen);
        } catch (const std::exception& e) {
            QMessageBox::critical(nullptr, kApplicationTitle, FromAnsi(ErrorBoxText(e.what())));
            return 1;
        }
    }

    std::unique_ptr<ApplicationWindow> appWindow = ApplicationWindow::Create(kApplicationTitle);
    // Captured by value below, so the give-way callback keeps only the handle number.
    const std::uint64_t ownHandle = appWindow->Handle();

    ApplicationServices services = SystemServices();
    // Application code that calls pump drains pending Qt events, so the windows keep repainting
    // while it works.
    services.pump = [] { QCoreApplication::processEvents(); };
    Application app(gameDir, *texts, services);
    Windows windows(app, OSTV_WEB_ADDRESS, [ownHandle] { return GiveWayToOtherInstance(ownHandle); });
    if (start.chooseGameDir)
        app.Box().Add(ServingGameDirectoryMessage(gameDir.Root()));

    // Another instance asking this one to come to the front.
    auto bringToFront = [&] {
        if (appWindow->TakeActivationRequests()) {
            // An open modal dialog is preferred, so it comes forward rather than the main window
            // it blocks.
            QWidget* top = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : windows.mainWindow.get();
            top->show();
            top->raise();
            top->activateWindow();
        }
    };
    std::unique_ptr<QSocketNotifier> notifier;
    // With no event descriptor there is no notifier, and requests arrive only through the
    // activation handler. Both paths call bringToFront, which acts only when
    // TakeActivationRequests reports requests.
    if (appWindow->EventFd() >= 0) {
        notifier = std::make_unique<QSocketNotifier>(appWindow->EventFd(), QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, bringToFront);
    }
    appWindow->SetActivationHandler(bringToFront);

    // A stop signal does what Exit does: a launch under way stops first, then the window
    // closes (at once when idle).
    InstallStopSignals();
    QTimer stopPoll;
    // Checked every 200 ms. The timer stops at the first signal, so the closing happens once. The
    // modal dialog is closed before the main window.
    QObject::connect(&stopPoll, &QTimer::timeout, [&] {
        if (!StopSignalled())
            return;
        stopPoll.stop();
        if (QWidget* dialog = QApplication::activeModalWidget())
            dialog->close();
        windows.mainWindow->close();
    });
    stopPoll.start(200);

    windows.mainWindow->show();
    return QApplication::exec();
}

}  // namespace ostv
