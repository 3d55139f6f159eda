/*
 * Shows the prompt page on showPrompt and hides it through a single-shot timer that each call
 * starts afresh, so a prompt repeated after 2000 ms stays up for 5000 ms in all.
 */
#include "ClassWindow/CLowAudioPromptWidget.h"

#include "ClassWindow/ClassViewCalls.h"
#include "common/CommonFunc.h"

#include <QQmlContext>

CLowAudioPromptWidget::CLowAudioPromptWidget(QWindow *classWindow)
    : CBaseZoomWindow(classWindow, true, false)
{
    setTitle(QStringLiteral("LowAudioPrompt"));
    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &QTimer::timeout, this, [this] { safe_hide(); });
    rootContext()->setContextProperty(QStringLiteral("CLowAudioPromptWidget"), this);
    ClassViewCalls::loadQml(this, QStringLiteral("ClassWindow/LowAudioPrompt.qml"));
}

void CLowAudioPromptWidget::showPrompt()
{
    show();
    CommonFunc::restartTimer(&m_hideTimer, 3000);
}
