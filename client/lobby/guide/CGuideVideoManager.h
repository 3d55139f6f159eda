#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QWindow>

class CGuideVideoWindow;
struct ZorvanServerTriggers;

// The guide video's controller, published to QML as "GuideVideoMgr": decides
// whether the video may play (an automatic start at most three times and
// never after it was watched to its end; a start by the user whenever the
// server's switch is on), creates and places the video window over the main
// window, watches the page's loading for 30000 ms, counts the plays in the
// settings and relays the window's events to the QML mask.
// GUI thread only.
class CGuideVideoManager : public QObject
{
    Q_OBJECT
public:
    explicit CGuideVideoManager(QWindow *parentWindow);
    ~CGuideVideoManager() override;

    Q_INVOKABLE bool ShowWindow(bool bAuto = false);
    Q_INVOKABLE void HideWindow(bool bMini = false);
    // The play decision and the window's creation, used by ShowWindow.
    bool Init(bool bAuto);

    // Copies the server's guide switches ("guide": video, play, show).
    void SetGuideInfo(const ZorvanServerTriggers &triggers);
    // The main window's design area offset and zoom; places the window.
    void SetGeometry(int x, int y, double zoom);

    // The current video window, or null.
    CGuideVideoWindow *videoWindow() const { return m_window.data(); }

signals:
    void signalShowWindow(bool bAuto);
    void signalHideWindow(bool bAuto);
    void signalShowLoading();
    void signalShowError();
    void signalHideLoading();

public slots:
    void RefreshVideo();
    void onVideoEnd(QVariantList arguments);
    void onShowError();
    void onHideLoading();
    void onShowWindow(bool bAuto);
    void onLoadingTimeout();

private:
    void place();

    QPointer<QWindow> m_parentWindow;
    // A child of the parent window, which deletes it when it goes first.
    QPointer<CGuideVideoWindow> m_window;
    bool m_auto = false;
    bool m_minimized = false;
    bool m_errorShown = false;
    QTimer m_loadingTimer;
    // The delayed show of the window; a hide before it fires cancels it.
    QTimer m_showTimer;
    QString m_guideVideo;
    QString m_guidePlay;
    bool m_guideShow = false;
    int m_offsetX = 0;
    int m_offsetY = 0;
    double m_zoom = 0;
};
