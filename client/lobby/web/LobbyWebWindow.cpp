/*
 * Shows a web page over the lobby with a back button above it, and answers the calls the page
 * makes. A subclass passes a URL to openPage, which stores it, registers the page's calls and
 * starts the browser; closePage takes browser, button and window away again. The back button and
 * an invalid token both end in the subclass's stopPage, so its refresh rule holds for either. The
 * page sets m_bRankFinished through SetRankState, and returnClicked reads it to close at once or
 * ask.
 */
#include "lobby/web/LobbyWebWindow.h"

#include "BaseWindow/WebPageToken.h"
#include "common/ClientLog.h"
#include "common/CommonFunc.h"
#include "lobby/web/ReturnButton.h"

#include <QJsonObject>

LobbyWebWindow::LobbyWebWindow(QWindow *lobby)
    : BaseCefWindow(lobby, QStringLiteral("about:blank"))
    , m_pLobbyWindow(lobby)
    , m_pReturnButton(new ReturnButton(lobby))
{
    m_pReturnButton->setGeometry(30, 30, 80, 80);
    connect(m_pReturnButton, &ReturnButton::returnClicked, this, &LobbyWebWindow::returnClicked);
}

LobbyWebWindow::~LobbyWebWindow()
{
    // closePage leaves the button without a parent, so no parent can be relied on to delete it.
    delete m_pReturnButton;
}

void LobbyWebWindow::registerPageMethods()
{
    registerInvokeMethod(QStringLiteral("TokenInvalid"),
                         static_cast<InvokeMethodHandler>(&LobbyWebWindow::onPageTokenInvalid));
    registerInvokeMethod(QStringLiteral("SetRankState"),
                         static_cast<InvokeMethodHandler>(&LobbyWebWindow::onSetRankState));
    registerInvokeMethod(QStringLiteral("Log"), static_cast<InvokeMethodHandler>(&LobbyWebWindow::onLog));
}

bool LobbyWebWindow::openPage(const QUrl &url, const QString &what)
{
    // Checked before any member changes, so a refused URL leaves the stored one and a page already
    // open as they were.
    if (!url.isValid() || url.scheme() != QLatin1String("https")) {
        LOG_ERROR("[CLIENT] %s: not an https page, nothing opened: %s", what.toUtf8().constData(),
                  WebPageToken::forLog(url.toString()).toUtf8().constData());
        return false;
    }
    m_sDefaultUrl = url.toString(QUrl::FullyEncoded);
    registerPageMethods();
    // An unfinished state left by the previous page would otherwise make the back button ask about
    // this one.
    m_bRankFinished = true;
    InitBrowser();
    if (m_pCefWindow)
        m_pCefWindow->show();
    show();
    raise();
    // closePage took the parent away, so reopening must restore it. The raise comes after the
    // window's own, or the page would cover the button.
    m_pReturnButton->setParent(m_pLobbyWindow);
    m_pReturnButton->setGeometry(30, 30, 80, 80);
    m_pReturnButton->show();
    m_pReturnButton->raise();
    return true;
}

void LobbyWebWindow::closePage()
{
    m_pReturnButton->setParent(static_cast<QWindow *>(nullptr));
    m_pReturnButton->hide();
    ReleaseBrowser();
    safe_hide();
    if (m_pLobbyWindow)
        m_pLobbyWindow->requestActivate();
}

void LobbyWebWindow::returnClicked()
{
    if (m_bRankFinished)
        stopPage();
    else
        emit signalAskReturn();
}

bool LobbyWebWindow::oneText(const QVariantList &arguments, QJsonObject &object)
{
    if (arguments.size() != 1 || arguments.at(0).userType() != QMetaType::QString)
        return false;
    object = CommonFunc::jsonObjectFromString(arguments.at(0).toString());
    return true;
}

void LobbyWebWindow::onPageTokenInvalid(const QVariantList &arguments)
{
    QJsonObject object;
    if (!oneText(arguments, object))
        return;
    // A "prompt" that is present but not text gives an empty prompt, not the default one.
    const QString prompt = object.contains(QStringLiteral("prompt"))
        ? object.value(QStringLiteral("prompt")).toString()
        : QStringLiteral("登陆信息已过期，请重新登陆");
    stopPage();
    emit signalTokenInvalid(prompt);
}

void LobbyWebWindow::onSetRankState(const QVariantList &arguments)
{
    QJsonObject object;
    if (!oneText(arguments, object))
        return;
    // A missing key counts as "FINISH"; any other value, even "finish" in lower case, makes the
    // next back click ask.
    const QString state = object.contains(QStringLiteral("USER_RANK_STATE"))
        ? object.value(QStringLiteral("USER_RANK_STATE")).toString()
        : QStringLiteral("FINISH");
    m_bRankFinished = state == QLatin1String("FINISH");
}

void LobbyWebWindow::onLog(const QVariantList &arguments)
{
    QJsonObject object;
    if (!oneText(arguments, object))
        return;
    // One line of bounded length: page text must not forge log lines.
    LOG_INFO(
        "[WEBLOG] %s",
        WebPageToken::pageLogLine(object.value(QStringLiteral("message")).toString()).toUtf8().constData());
}
