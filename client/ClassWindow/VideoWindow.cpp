/*
 * Sets up an undecorated window at its parent's top-left corner.
 */
#include "ClassWindow/VideoWindow.h"

VideoWindow::VideoWindow(QWindow *parent)
    : QWindow(parent)
{
    setFlags(Qt::SubWindow | Qt::CustomizeWindowHint);
    setPosition(0, 0);
}
