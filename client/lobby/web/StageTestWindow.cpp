/*
 * Opens a given stage-test URL with the user's token and closes the page with or without a course
 * refresh.
 */
#include "lobby/web/StageTestWindow.h"

#include "BaseWindow/WebPageToken.h"
#include "common/CorvaleAppBase.h"
#include "services/ZorvanDataCenter.h"
#include "services/ZorvanUser.h"

StageTestWindow::StageTestWindow(QWindow *lobby)
    : LobbyWebWindow(lobby)
{
}

void StageTestWindow::startStageTest(QString url)
{
    CorvaleAppBase *app = CorvaleAppBase::instance();
    const QSharedPointer<ZorvanDataCenter> center
        = app ? app->dataCenter() : QSharedPointer<ZorvanDataCenter>();
    const QSharedPointer<ZorvanUser> user = center ? center->GetUser() : QSharedPointer<ZorvanUser>();
    // With no user the token is empty, and openPage still decides whether the resulting URL may
    // open.
    openPage(WebPageToken::withToken(url, user ? user->token : QString()), QStringLiteral("stage test page"));
}

void StageTestWindow::stopStageTest()
{
    // Once the window is hidden, another stop returns here, so one closing gives one refresh.
    if (!isVisible())
        return;
    closePage();
    emit signalRefreshCourses();
}

void StageTestWindow::stopStageTestNoRefresh()
{
    closePage();
}
