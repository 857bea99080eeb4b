#pragma once
// A new file that only its owner may read: a secret such as a signing key.
#include <string>
#include <string_view>

namespace ostv {

// Creates `formedPath` (never replacing a file there) with permissions for its owner alone
// (mode 0600 on POSIX; on Windows an access list that grants the owner and nobody else) and
// writes `bytes` into it. Throws Error when the file exists, CannotCreate or UnableToWrite;
// a file that could not be written completely is removed.
void WriteNewPrivateFile(const std::string& formedPath, std::string_view bytes);

}  // namespace ostv
