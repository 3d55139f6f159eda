#include "lobby/web/StageTestWindow.h"

#include "BaseWindow/CCommonPopup.h"
#include "BaseWindow/WebPageToken.h"
#include "common/CorvaleAppBase.h"
#include "lobby/CCourvaleMainWindow.h"
#include "services/ZorvanDataCenter.h"
#include "services/ZorvanUser.h"

StageTestWindow::StageTestWindow(CCourvaleMainWindow *lobby)
    : LobbyWebWindow(lobby)
{
    if (lobby && lobby->GetReturnMessageBox())
        connect(lobby->GetReturnMessageBox(), &CCommonPopup::signalClickNo, this,
                &StageTestWindow::stopStageTest);
}

void StageTestWindow::startStageTest(QString url)
{
    CorvaleAppBase *app = CorvaleAppBase::instance();
    const QSharedPointer<ZorvanDataCenter> center
        = app ? app->dataCenter() : QSharedPointer<ZorvanDataCenter>();
    const QSharedPointer<ZorvanUser> user = center ? center->GetUser() : QSharedPointer<ZorvanUser>();
    openPage(WebPageToken::withToken(url, user ? user->token : QString()), QStringLiteral("stage test page"));
}

void StageTestWindow::stopStageTest()
{
    if (!isVisible())
        return;
    closePage();
    emit signalRefreshCourses();
}

void StageTestWindow::stopStageTestNoRefresh()
{
    closePage();
}
