/*
 * Holds the message box's lines and forwards each change to the view, when one is set.
 */
#include "progress/MessageList.h"

namespace ostv {

void MessageList::Add(const std::string& text)
{
    lines_.push_back(text);
    if (view_)
        view_->LineAdded(text);
}

void MessageList::ReplaceLast(const std::string& text)
{
    if (lines_.empty()) {
        // The view therefore sees LineAdded here, not LastLineReplaced.
        Add(text);
        return;
    }
    lines_.back() = text;
    if (view_)
        view_->LastLineReplaced(text);
}

void MessageList::Clear()
{
    lines_.clear();
    if (view_)
        view_->LinesCleared();
}

}  // namespace ostv
