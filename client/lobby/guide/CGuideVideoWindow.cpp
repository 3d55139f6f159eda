/*
 * Puts a browser view into a native child window and turns page calls and load results into three
 * signals. The constructor starts the browser only for an accepted address. A load that ends with
 * status 200 shows the view and the window; other results are reported as errors. m_videoState
 * guards ShowVideo, which acts only in the Paused state that HideVideo(true) sets.
 */
#include "lobby/guide/CGuideVideoWindow.h"

#include "common/ClientLog.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

CGuideVideoWindow::CGuideVideoWindow(QWindow *parent, QString url)
    : BaseCefWindow(parent, std::move(url))
{
    setTitle(QStringLiteral("GuideVideoWindow"));
    setGeometry(240, 135, 960, 540);
    registerInvokeMethod(QStringLiteral("Close"),
                         static_cast<InvokeMethodHandler>(&CGuideVideoWindow::onClose));
    if (isLoadableUrl(m_sDefaultUrl))
        InitBrowser();
    else
        refuseAddress();
}

bool CGuideVideoWindow::isLoadableUrl(const QString &url)
{
    // Strict mode rejects a malformed address instead of repairing it. A file address fails on its
    // scheme, an https one without a host on the host test.
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    return address.isValid() && !address.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

void CGuideVideoWindow::refuseAddress()
{
    LOG_ERROR("[CLIENT] guideVideo address refused, only http and https load: %s",
              m_sDefaultUrl.toUtf8().constData());
    // After the caller has connected to this window.
    QMetaObject::invokeMethod(
        this, [this] { emit signalShowError(); }, Qt::QueuedConnection);
}

void CGuideVideoWindow::SendVideoState(VideoState state)
{
    // Recorded even when there is no view to receive the event, since ShowVideo depends on it.
    m_videoState = state;
    QCefEvent event("SendVideoState");
    const QString value
        = QString::fromUtf8(QJsonDocument(QJsonObject { { QStringLiteral("state"), int(state) } })
                                .toJson(QJsonDocument::Indented));
    event.setStringProperty(QStringLiteral("value"), value);
    LOG_INFO("[CLIENT] SendVideoState success value:%s", value.toUtf8().constData());
    if (m_pCefWindow)
        m_pCefWindow->broadcastEvent(QStringLiteral("SendVideoState"), event);
}

void CGuideVideoWindow::ShowVideo()
{
    // The manager's delayed show also arrives here for a new window, whose state is Initial; it is
    // left alone and appears when onLoadEnd reports success.
    if (m_videoState != Paused)
        return;
    if (m_pCefWindow)
        m_pCefWindow->show();
    show();
    SendVideoState(Playing);
}

void CGuideVideoWindow::HideVideo(bool bMini)
{
    if (m_pCefWindow && m_pCefWindow->isVisible())
        m_pCefWindow->hide();
    safe_hide();
    if (bMini) {
        // The view is only hidden and keeps its page, so ShowVideo can resume it.
        SendVideoState(Paused);
        return;
    }
    if (m_pCefWindow)
        m_pCefWindow->close();
    close();
    destroy();
}

void CGuideVideoWindow::Refresh()
{
    // A refused address never started a browser, so a refresh reports the error again instead of
    // silently doing nothing.
    if (!isLoadableUrl(m_sDefaultUrl)) {
        refuseAddress();
        return;
    }
    if (m_pCefWindow)
        m_pCefWindow->navigateToUrl(m_sDefaultUrl);
}

void CGuideVideoWindow::onClose(const QVariantList &arguments)
{
    emit signalVideoEnd(arguments);
}

void CGuideVideoWindow::onLoadEnd(CCefWindow::LoadEndType end)
{
    BaseCefWindow::onLoadEnd(end);
    LOG_INFO("[CLIENT] cef load end,httpStatusCode:%d", end.httpStatusCode);
    // A server's error page, such as a 404, also ends its load normally, so the status has to
    // decide.
    if (end.httpStatusCode == 200) {
        if (m_pCefWindow)
            m_pCefWindow->show();
        show();
        emit signalHideLoading();
    } else {
        emit signalShowError();
    }
}

void CGuideVideoWindow::onLoadError(int errorCode, QString errorMsg, QString failedUrl)
{
    BaseCefWindow::onLoadError(errorCode, errorMsg, failedUrl);
    LOG_ERROR("[CLIENT] cef load error,\nerrorCode:%d \nerrorMsg:%s \nfailedUrl:%s", errorCode,
              errorMsg.toUtf8().constData(), failedUrl.toUtf8().constData());
    emit signalShowError();
}
