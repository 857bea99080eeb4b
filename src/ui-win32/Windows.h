#pragma once
// The five windows over one application object, wired together: the windows report what
// happened, and this composition passes it on, so that no window reaches into another. The
// main window is made at once; each dialog when it is first opened.
#include <functional>
#include <memory>
#include <string>

#include "app/Application.h"
#include "ui-win32/MainWindow.h"
#include "ui-win32/ConfigurationDialog.h"
#include "ui-win32/ConnectionDialog.h"
#include "ui-win32/RepairDialog.h"
#include "ui-win32/AboutDialog.h"

namespace ostv::win32 {

class Windows {
public:
    Windows(Application& app, std::string webAddress, std::function<bool()> giveWayToOtherInstance);

    // The modal dialog now shown, else the main window.
    HWND Front() const;

    // Each dialog, made on the first call. Every showing sets its captions and values, so
    // one made late shows what one made at start would.
    ConfigurationDialog& Configuration();
    ConnectionDialog& Connection();
    RepairDialog& Repair();
    AboutDialog& About();

    std::unique_ptr<MainWindow> mainWindow;

private:
    Application& app_;
    std::string webAddress_;
    // After their owners, so that they go first.
    std::unique_ptr<ConfigurationDialog> configurationDialog_;
    std::unique_ptr<ConnectionDialog> connectionDialog_;
    std::unique_ptr<RepairDialog> repairDialog_;
    std::unique_ptr<AboutDialog> aboutDialog_;
};

}  // namespace ostv::win32
