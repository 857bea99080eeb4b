/*
 * Returns this computer's name, empty on failure; on POSIX only the host name's first label.
 */
#include "platform/MachineName.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <climits>
#include <unistd.h>
#endif

namespace ostv {

std::string MachineName()
{
#ifdef _WIN32
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof name;
    if (!::GetComputerNameA(name, &size))
        return {};
    return std::string(name, size);
#else
    char name[HOST_NAME_MAX + 1] = {};
    // One byte is held back and the buffer starts zeroed, so the name always ends in a terminator.
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    std::string s(name);
    return s.substr(0, s.find('.'));
#endif
}

}  // namespace ostv
