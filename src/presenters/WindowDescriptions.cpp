#include "presenters/WindowDescriptions.h"

namespace ostv {

std::vector<const WindowDescription*> AllWindowDescriptions()
{
    return {&MainWindowDescription(), &AboutDialogDescription()};
}

}  // namespace ostv
