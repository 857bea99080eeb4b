/*
 * Builds the release version from the build's OSTV_VERSION, and the About line that pairs it with
 * the title's version.
 */
#include "app/Version.h"

#include <string_view>

#include "platform/ProgramTexts.h"

namespace ostv {

std::string ReleaseVersion() { return OSTV_VERSION; }

std::string AboutVersionText()
{
    const std::string_view title = kWindowTitle;
    // Takes the title's last word. With no space, rfind gives npos, npos + 1 wraps to 0, and the
    // whole title is used.
    return Tr(ProgramText::AboutVersion,
              {{"title", std::string(title.substr(title.rfind(' ') + 1))}, {"release", ReleaseVersion()}});
}

}  // namespace ostv
