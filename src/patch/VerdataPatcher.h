#pragma once
// The verdata merge: a table of blocks keyed by (file id, block id), patch blocks replacing
// those with the same key, written back sorted by key with the data packed behind the table.
#include <functional>
#include <string>

#include "progress/Progress.h"

namespace ostv {

// Formed paths. The output is put in place only when complete, `beforeReplacing` being
// called just before; a damaged input throws ostv::Error and leaves it as it was.
void MergeVerdata(const std::string& source, const std::string& patch, const std::string& output,
                  const Progress& progress, const std::function<void()>& beforeReplacing = {});

}  // namespace ostv
