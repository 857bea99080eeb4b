/*
 * Answers questions about a window description: a caption's shown text, a control found by name,
 * the tab stops in keyboard order, and a caption with its access key marked for a toolkit.
 */
#include "presenters/WindowDescription.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "langpack/TextSource.h"

namespace ostv {

std::string CaptionText(const Caption& caption, const TextSource& texts)
{
    if (!caption.FromLanguagePack())
        return caption.text;
    return caption.prefix + texts.Text(caption.item);
}

const ControlDescription& WindowDescription::Control(std::string_view controlName) const
{
    for (const ControlDescription& c : controls)
        if (c.name == controlName)
            return c;
    throw std::out_of_range(name + " has no control " + std::string(controlName));
}

std::vector<const ControlDescription*> WindowDescription::TabOrder() const
{
    std::vector<const ControlDescription*> stops;
    for (const ControlDescription& c : controls)
        if (c.TabStop())
            stops.push_back(&c);
    // A stable sort keeps controls with an equal tabOrder in the order they have in controls.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const ControlDescription* a, const ControlDescription* b) { return a->tabOrder < b->tabOrder; });
    return stops;
}

std::string MarkedCaption(const ControlDescription& control)
{
    const std::string& text = control.caption.text;
    const auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
    // With no access key, the caption counts as already marked, so only '&' doubling happens.
    // Otherwise only the first letter that matches case-insensitively gets the mark: "Repair" with
    // 'p' gives "Re&pair".
    bool marked = control.accessKey == 0;
    std::string result;
    for (const char c : text) {
        if (!marked && lower(c) == lower(control.accessKey)) {
            result.push_back('&');
            marked = true;
        }
        if (c == '&')
            result.push_back('&');
        result.push_back(c);
    }
    return result;
}

}  // namespace ostv
