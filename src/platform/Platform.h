#pragma once
// Front door of the platform layer.
#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Paths.h"
