#include "presenters/WindowDescriptions.h"

namespace ostv {

std::vector<const WindowDescription*> AllWindowDescriptions()
{
    return {&AboutDialogDescription()};
}

}  // namespace ostv
