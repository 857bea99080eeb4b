#pragma once
// The five windows over one application object, created in their order and wired together:
// the windows report what happened, and this composition passes it on, so that no window
// reaches into another.
#include <functional>
#include <memory>
#include <string>

#include "app/Application.h"
#include "ui/MainWindow.h"
#include "ui/ConfigurationDialog.h"
#include "ui/ConnectionDialog.h"
#include "ui/RepairDialog.h"
#include "ui/AboutDialog.h"

namespace ostv::ui {

struct Windows {
    Windows(Application& app, const std::string& webAddress, std::function<bool()> giveWayToOtherInstance);

    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<ConfigurationDialog> configurationDialog;
    std::unique_ptr<ConnectionDialog> connectionDialog;
    std::unique_ptr<RepairDialog> repairDialog;
    std::unique_ptr<AboutDialog> aboutDialog;
};

}  // namespace ostv::ui
