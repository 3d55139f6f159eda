#pragma once

#include "BaseWindow/CBaseZoomWindow.h"

// The back button of the lobby's web pages: an 80 by 80 view in the top-left
// corner of the lobby ("RankLevel/BackButton.qml").
class ReturnButton : public CBaseZoomWindow
{
    Q_OBJECT
public:
    explicit ReturnButton(QWindow *parent);

signals:
    void returnClicked();
};
