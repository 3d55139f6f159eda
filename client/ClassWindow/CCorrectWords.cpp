/*
 * Shows a word strip over the class window and decides when it may be seen. Two independent flags,
 * the page's wish and the popup's state, meet in applyVisibility, which each change of either
 * calls. The position is derived from the class window's place, the stored offset and the zoom,
 * and is worked out again on a resize or a layout call.
 */
#include "ClassWindow/CCorrectWords.h"

#include "ClassWindow/ClassViewCalls.h"

#include <QQmlContext>

CCorrectWords::CCorrectWords(QWindow *classWindow)
    : CBaseZoomWindow(classWindow, false, false)
    , m_pClassWindow(classWindow)
{
    setTitle(QStringLiteral("CorrectWords"));
    setFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    rootContext()->setContextProperty(QStringLiteral("CorrectWords"), this);
    ClassViewCalls::loadQml(this, QStringLiteral("ClassWindow/CorrectWords.qml"));
}

void CCorrectWords::showCorrectWords(QString word)
{
    // The word goes to the QML even while a popup keeps the strip hidden, so the right word is
    // there once the popup closes.
    emit signalShowCorrectWords(word);
    m_bWantShow = true;
    applyVisibility();
}

void CCorrectWords::hideCorrectWords()
{
    m_bWantShow = false;
    applyVisibility();
}

void CCorrectWords::onPopupVisibleChanged(bool bShow)
{
    m_bPopupVisible = bShow;
    applyVisibility();
}

void CCorrectWords::setOffset(int nOffsetX, int nOffsetY, double dZoom)
{
    m_offset = QPoint(nOffsetX, nOffsetY);
    setZoom(dZoom);
}

void CCorrectWords::setOffset(int nOffsetX, int nOffsetY)
{
    setOffset(nOffsetX, nOffsetY, 1.0);
}

QPoint CCorrectWords::placeFor(int width) const
{
    if (!m_pClassWindow)
        return QPoint(0, int(m_offset.y() + 140 * m_zoomInfo.zoom));
    // With the class window at x 100 and 1440 wide, a strip of 400 starts at 100 + 520 = 620. An
    // offset y of 20 at zoom 1.5 puts it 20 + 210 = 230 below the window's top.
    return QPoint(m_pClassWindow->x() + (m_pClassWindow->width() - width) / 2,
                  m_pClassWindow->y() + int(m_offset.y() + 140 * m_zoomInfo.zoom));
}

void CCorrectWords::resizeCorrectWords(int width, int height)
{
    // The new width is passed in because width() still returns the old one here, which would put
    // the strip off centre.
    setGeometry(QRect(placeFor(width), QSize(width, height)));
}

void CCorrectWords::layoutCorrectWords()
{
    setPosition(placeFor(width()));
}

void CCorrectWords::onClickCorrectWords()
{
    ClassViewCalls::call(m_pClassWindow, "onClickCorrectWords");
}

void CCorrectWords::applyVisibility()
{
    // A popup only suppresses the strip; m_bWantShow survives it, so the strip returns by itself
    // when the popup goes.
    if (!m_bWantShow || m_bPopupVisible)
        safe_hide();
    else
        showNormal();
}
