#pragma once

#include <QImage>
#include <QtGui/qwindowdefs.h>

#include <functional>

namespace rtcsim {

// Shows frames in a child window of a native view. Called on media threads:
// the image is handed to the GUI thread queued, where a raster window made a
// child of QWindow::fromWinId(view) paints it; `drawn` then runs on the GUI
// thread. Nothing happens without a GUI application.
void renderFrame(WId view, const QImage &image, std::function<void()> drawn);
// Removes the child window of a view (queued as well).
void unbindView(WId view);

} // namespace rtcsim
