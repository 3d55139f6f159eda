#pragma once

#include "BaseWindow/CBaseZoomWindow.h"

#include <QPoint>

// The word-correction strip over the lesson ("ClassWindow/CorrectWords.qml"):
// a child view of the class window, centred on it, 140 x zoom below the
// content offset. It shows while the page wants the word and the join
// loading view is not up. A click goes to the class window's
// onClickCorrectWords().
// GUI thread only.
class CCorrectWords : public CBaseZoomWindow
{
    Q_OBJECT
public:
    explicit CCorrectWords(QWindow *classWindow);

signals:
    void signalShowCorrectWords(QString word);

public slots:
    void showCorrectWords(QString word);
    void hideCorrectWords();
    void onPopupVisibleChanged(bool bShow);
    void setOffset(int nOffsetX, int nOffsetY, double dZoom);
    void setOffset(int nOffsetX, int nOffsetY);
    void resizeCorrectWords(int width, int height);
    void layoutCorrectWords();
    void onClickCorrectWords();

private:
    void applyVisibility();
    QPoint placeFor(int width) const;

    QWindow *m_pClassWindow = nullptr; // parent, not owned
    QPoint m_offset;
    bool m_bWantShow = false;
    bool m_bPopupVisible = false;
};
