// The name rule of the archive extractor on any stored name: what it writes is one plain
// name inside the target directory, the end of the stored name, or nothing.
#include <string>

#include "FuzzSupport.h"
#include "update/ZipExtractor.h"

using namespace ostv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string stored(reinterpret_cast<const char*>(data), size);
    const std::string name = FlatEntryName(stored);
    if (name.empty())
        return 0;
    fuzz::Check(name != "." && name != "..", "a name that leaves the directory");
    fuzz::Check(name.find_first_of("/\\") == std::string::npos, "a name with a directory");
    fuzz::Check(stored.size() >= name.size() && stored.compare(stored.size() - name.size(), name.size(), name) == 0,
                "a name that is not the end of the stored one");
    return 0;
}
