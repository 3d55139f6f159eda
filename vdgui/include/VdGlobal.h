#pragma once

#include <QtGlobal>

// VDGUI_EXPORT marks what libVdGUI.so offers to programs. The copy that the
// programs compile in (vdgui_shared, a static library) exports nothing.
#if defined(VDGUI_LIBRARY)
#define VDGUI_EXPORT Q_DECL_EXPORT
#elif defined(VDGUI_STATIC)
#define VDGUI_EXPORT
#else
#define VDGUI_EXPORT Q_DECL_IMPORT
#endif
