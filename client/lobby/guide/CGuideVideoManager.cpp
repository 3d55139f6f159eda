/*
 * Runs the guide page from the request to play until it is closed. ShowWindow lets Init decide and
 * create the window, then signalShowWindow starts a short timer that calls ShowVideo. The window's
 * events come back through onVideoEnd, onShowError and onHideLoading and are passed on as signals.
 * HideWindow either keeps the window for the next ShowWindow or drops it so that Init can create
 * another. SetGuideInfo has to come before the first ShowWindow because m_guideShow starts as
 * false, and until SetGeometry runs the zoom, and with it the window size, is 0.
 */
#include "lobby/guide/CGuideVideoManager.h"

#include "common/CConfigManager.h"
#include "common/ClientLog.h"
#include "lobby/guide/CGuideVideoWindow.h"
#include "services/ZorvanServerTriggers.h"

#include <QDateTime>
#include <QUrl>
#include <QUrlQuery>

namespace {
constexpr int kLoadingTimeoutMs = 30000;
constexpr int kShowDelayMs = 100;
constexpr int kMostAutomaticPlays = 3;

// The page's "Close" marks the video watched only with the single integer 1.
bool watchedToTheEnd(const QVariantList &arguments)
{
    if (arguments.size() != 1)
        return false;
    const QVariant &value = arguments.first();
    // The type is tested before the value because the text "1" or a true would also convert to 1.
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong() == 1;
    case QMetaType::Double: // numbers cross the page bridge as JSON
        return value.toDouble() == 1.0;
    default:
        return false;
    }
}
} // namespace

CGuideVideoManager::CGuideVideoManager(QWindow *parentWindow)
    : m_parentWindow(parentWindow)
{
    m_loadingTimer.setSingleShot(true);
    m_loadingTimer.setInterval(kLoadingTimeoutMs);
    connect(&m_loadingTimer, &QTimer::timeout, this, &CGuideVideoManager::onLoadingTimeout);
    m_showTimer.setSingleShot(true);
    m_showTimer.setInterval(kShowDelayMs);
    connect(&m_showTimer, &QTimer::timeout, this, [this] {
        // The parent window can delete the video window while the timer runs; the guarded pointer
        // is then null.
        if (m_window)
            m_window->ShowVideo();
    });
    connect(this, &CGuideVideoManager::signalShowWindow, this, &CGuideVideoManager::onShowWindow);
}

CGuideVideoManager::~CGuideVideoManager()
{
    delete m_window.data();
}

bool CGuideVideoManager::ShowWindow(bool bAuto)
{
    LOG_INFO("[CLIENT] show guideVideo,bAuto:%d", bAuto ? 1 : 0);
    m_auto = bAuto;
    m_errorShown = false;
    // A minimized window still exists, so it comes back without Init: no loading signal, no limit
    // check and no further play counted.
    if (!m_minimized) {
        emit signalShowLoading();
        if (!Init(bAuto))
            return false;
    }
    emit signalShowWindow(bAuto);
    return true;
}

bool CGuideVideoManager::Init(bool bAuto)
{
    CConfigManager *config = CConfigManager::GetInstance();
    const int count = config->GetGuideVideoPlayCount();
    const bool played = config->IsGuideVideoPlayed();
    LOG_INFO("[CLIENT]  guideVideo init args,nCount:%d bPlayed:%d", count, played ? 1 : 0);
    // Stored counts 0, 1 and 2 let an automatic start through, 3 stops it. Plays started by the
    // user raise the same count and so use up automatic ones.
    if (bAuto && (played || count >= kMostAutomaticPlays))
        return false;
    if (m_window || !m_guideShow)
        return false;
    // The page is loaded anew each time, past any cache.
    QUrl address(m_guidePlay);
    QUrlQuery query(address);
    // Added to the address's existing query, whose parameters stay in place.
    query.addQueryItem(QStringLiteral("rand"), QString::number(QDateTime::currentSecsSinceEpoch()));
    address.setQuery(query);
    m_window = new CGuideVideoWindow(m_parentWindow.data(), address.toString(QUrl::FullyEncoded));
    place();
    connect(m_window.data(), &CGuideVideoWindow::signalVideoEnd, this, &CGuideVideoManager::onVideoEnd);
    connect(m_window.data(), &CGuideVideoWindow::signalShowError, this, &CGuideVideoManager::onShowError);
    connect(m_window.data(), &CGuideVideoWindow::signalHideLoading, this, &CGuideVideoManager::onHideLoading);
    // Counted when the window is created, so a page that fails to load uses up a play too.
    config->SetGuideVideoPlayCount(count + 1);
    m_loadingTimer.start(kLoadingTimeoutMs);
    return true;
}

void CGuideVideoManager::HideWindow(bool bMini)
{
    LOG_INFO("[CLIENT] start hide guideVideo");
    if (!m_window)
        return;
    // Stopped first, or a pending show could bring the window back after this hide.
    m_showTimer.stop();
    m_window->HideVideo(bMini);
    m_minimized = bMini;
    if (!bMini) {
        // The window lives on until the event loop deletes it; without this its late signals would
        // still reach the manager, perhaps while a new window is loading.
        disconnect(m_window.data(), nullptr, this, nullptr);
        // This may run inside the window's own page call: it goes later.
        m_window->deleteLater();
        m_window.clear();
        m_loadingTimer.stop();
    }
    if (m_parentWindow)
        m_parentWindow->requestActivate();
    LOG_INFO("[CLIENT] stop hide guideVideo");
}

void CGuideVideoManager::SetGuideInfo(const ZorvanServerTriggers &triggers)
{
    m_guideVideo = triggers.guideVideo;
    m_guidePlay = triggers.guidePlay;
    m_guideShow = triggers.guideShow;
}

void CGuideVideoManager::SetGeometry(int x, int y, double zoom)
{
    m_offsetX = x;
    m_offsetY = y;
    m_zoom = zoom;
    place();
}

void CGuideVideoManager::place()
{
    if (!m_window)
        return;
    // With offset (100, 50) and zoom 0.5 the window lies at (340, 185) and measures 480 x 270.
    m_window->setGeometry(int(m_offsetX + 480 * m_zoom), int(m_offsetY + 270 * m_zoom), int(960 * m_zoom),
                          int(540 * m_zoom));
}

void CGuideVideoManager::RefreshVideo()
{
    LOG_INFO("[CLIENT] refresh guideVideo");
    m_loadingTimer.start(kLoadingTimeoutMs);
    if (m_window)
        m_window->Refresh();
}

void CGuideVideoManager::onVideoEnd(QVariantList arguments)
{
    LOG_INFO("[CLIENT] show guideVideo end");
    if (watchedToTheEnd(arguments))
        CConfigManager::GetInstance()->SetGuideVideoPlayed(true);
    // Only reports the end, with the mode of the last ShowWindow; the window stays open until
    // HideWindow is called.
    emit signalHideWindow(m_auto);
}

void CGuideVideoManager::onShowError()
{
    LOG_ERROR("[CLIENT] show guideVideo error");
    m_errorShown = true;
    emit signalShowError();
}

void CGuideVideoManager::onHideLoading()
{
    LOG_INFO("[CLIENT] hide guideVideo loading");
    if (m_loadingTimer.isActive())
        m_loadingTimer.stop();
    // After an error or a timeout, a load that still ends sends no hide signal; ShowWindow clears
    // the flag.
    if (!m_errorShown)
        emit signalHideLoading();
}

void CGuideVideoManager::onShowWindow(bool)
{
    if (!m_window)
        return;
    // Without blocking the GUI thread; a hide meanwhile cancels the show.
    m_showTimer.start();
}

void CGuideVideoManager::onLoadingTimeout()
{
    m_loadingTimer.stop();
    LOG_INFO("[CLIENT] load guideVideo timeout");
    // A timeout is reported like a load error, but the page is not stopped and may still finish
    // loading.
    onShowError();
}
