#pragma once
// Front door of the settings: ostv.ini, patch set files and the stored password form.
#include "settings/IniFile.h"
#include "settings/PatchSet.h"
#include "settings/Password.h"
#include "settings/Profiles.h"
