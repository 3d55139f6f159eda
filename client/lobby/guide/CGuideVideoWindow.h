#pragma once

#include "BaseWindow/BaseCefWindow.h"

#include <QVariantList>

// The borderless browser window of the guide video: a child window of the
// main window that shows the guide page, tells it to play or pause with the
// event "SendVideoState" and reports the page's "Close" call. Only http and
// https addresses are loaded (the page gets the client's bridge); any other
// address is reported as a load error.
// GUI thread only.
class CGuideVideoWindow : public BaseCefWindow
{
    Q_OBJECT
public:
    // 3 after construction, 1 paused by minimizing, 0 shown again.
    enum VideoState : int { Playing = 0, Paused = 1, Initial = 3 };

    CGuideVideoWindow(QWindow *parent, QString url);

    VideoState videoState() const { return m_videoState; }

    // Tells the page to play (0) or pause (1).
    void SendVideoState(VideoState state);
    // After a minimize: shows the view and the window again and resumes.
    void ShowVideo();
    // Hides the window; with bMini the page is paused, else the view and the
    // native window are closed.
    void HideVideo(bool bMini);
    // Loads the address again.
    void Refresh();

    // True for the addresses this window loads (http and https).
    static bool isLoadableUrl(const QString &url);

signals:
    void signalVideoEnd(QVariantList arguments);
    void signalShowError();
    void signalHideLoading();

public slots:
    void onClose(const QVariantList &arguments);
    void onLoadEnd(CCefWindow::LoadEndType end) override;
    void onLoadError(int errorCode, QString errorMsg, QString failedUrl) override;

private:
    void refuseAddress();

    VideoState m_videoState = Initial;
};
