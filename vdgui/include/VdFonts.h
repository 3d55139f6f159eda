#pragma once

#include "VdGlobal.h"

#include <QString>

// The program's font rule: fontconfig reads the program's own fonts.conf
// (bin/fonts/fonts.conf, which maps the Windows family names the screens use
// to the Noto CJK families). Must run before the application object exists;
// child processes (Qt WebEngine's render processes) inherit the setting.
namespace VdFonts {
// Path of fonts/fonts.conf beside the running program's executable.
VDGUI_EXPORT QString programFontConfigPath();
// Sets FONTCONFIG_FILE to programFontConfigPath() unless it is already set.
VDGUI_EXPORT void useProgramFontConfig();
// The same, returning argc, so that it can run inside an application class's
// base initialiser: QApplication(VdFonts::withProgramFontConfig(argc), argv).
VDGUI_EXPORT int &withProgramFontConfig(int &argc);
} // namespace VdFonts
