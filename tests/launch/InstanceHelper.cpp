// A second instance for the single-instance test: starts up the way the program does and
// exits 0 when it gave way to another instance, 1 when it would run on.
#include "launch/ClientDetection.h"
#include "platform/ApplicationWindow.h"

int main()
{
    const auto app = ostv::ApplicationWindow::Create(ostv::kApplicationTitle);
    if (app->Handle() == 0)
        return 2;
    return ostv::GiveWayToOtherInstance(app->Handle()) ? 0 : 1;
}
