#include "presenters/WindowDescriptions.h"

namespace ostv {

std::vector<const WindowDescription*> AllWindowDescriptions()
{
    return {&ConfigurationDialogDescription(), &ConnectionDialogDescription(), &RepairDialogDescription(),
            &AboutDialogDescription()};
}

}  // namespace ostv
