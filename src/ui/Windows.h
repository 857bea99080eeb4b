#pragma once
// The five windows over one application object, created in their order and wired together:
// the windows report what happened, and this composition passes it on, so that no window
// reaches into another.
#include <functional>
#include <memory>
#include <string>

#include "app/Application.h"
#include "ui/Unit1.h"
#include "ui/ConfigurationDialog.h"
#include "ui/ConnectionDialog.h"
#include "ui/RepairDialog.h"
#include "ui/AboutDialog.h"

namespace ostv::ui {

struct Windows {
    Windows(Application& app, const std::string& webAddress, std::function<bool()> giveWayToOtherInstance);

    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<TForm3> form3;
    std::unique_ptr<TForm4> form4;
    std::unique_ptr<TForm5> form5;
};

}  // namespace ostv::ui
