#pragma once
// Front door of the settings: ostv.ini, patch set files, the game directory's paths and the
// stored password form.
#include "settings/GameDirectory.h"
#include "settings/IniFile.h"
#include "settings/PatchSet.h"
#include "settings/Password.h"
#include "settings/Profiles.h"
#include "settings/SettingsFile.h"
