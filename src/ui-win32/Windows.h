#pragma once
// The five windows over one application object, created in their order and wired together:
// the windows report what happened, and this composition passes it on, so that no window
// reaches into another.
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

struct Windows {
    Windows(Application& app, const std::string& webAddress, std::function<bool()> giveWayToOtherInstance);

    // The modal dialog now shown, else the main window.
    HWND Front() const;

    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<ConfigurationDialog> configurationDialog;
    std::unique_ptr<ConnectionDialog> connectionDialog;
    std::unique_ptr<RepairDialog> repairDialog;
    std::unique_ptr<AboutDialog> aboutDialog;
};

}  // namespace ostv::win32
