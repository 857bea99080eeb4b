/*
 * Gathers the five window descriptions into one list, with the main window first.
 */
#include "presenters/WindowDescriptions.h"

namespace ostv {

std::vector<const WindowDescription*> AllWindowDescriptions()
{
    return {&MainWindowDescription(), &ConfigurationDialogDescription(), &ConnectionDialogDescription(),
            &RepairDialogDescription(), &AboutDialogDescription()};
}

}  // namespace ostv
