/*
 * Hands url and parent to CCefWindow, adding no set-up here.
 */
#include "QCefWindow.h"

QCefWindow::QCefWindow(const QString &url, QWindow *parent)
    : CCefWindow(url, parent)
{
}
