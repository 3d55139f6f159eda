/*
 * Opens the ranking page for the signed-in student and closes it with or without a course refresh.
 * A missing app, data center or user ends as an empty rank URL, which asks for the older self-test
 * instead of opening a page.
 */
#include "lobby/web/RankLevelWindow.h"

#include "BaseWindow/WebPageToken.h"
#include "common/ClientLog.h"
#include "common/CorvaleAppBase.h"
#include "services/ZorvanDataCenter.h"
#include "services/ZorvanStudent.h"

RankLevelWindow::RankLevelWindow(QWindow *lobby)
    : LobbyWebWindow(lobby)
{
}

QUrl RankLevelWindow::rankUrl(const QString &rankLevelUrl, const QString &localOverride, const QString &token)
{
    return WebPageToken::withToken(localOverride.isEmpty() ? rankLevelUrl : localOverride, token);
}

void RankLevelWindow::startRank()
{
    CorvaleAppBase *app = CorvaleAppBase::instance();
    const QSharedPointer<ZorvanDataCenter> center
        = app ? app->dataCenter() : QSharedPointer<ZorvanDataCenter>();
    const QSharedPointer<ZorvanUser> user = center ? center->GetUser() : QSharedPointer<ZorvanUser>();
    // A user who is no student fails the cast and is treated like a student without a rank URL.
    const auto *student = dynamic_cast<const ZorvanStudent *>(user.data());
    const QString rankLevelUrl = student ? student->rankLevelUrl : QString();
    if (rankLevelUrl.isEmpty()) {
        LOG_INFO("ranklevelurl empty, cannot start a browser");
        LOG_INFO("try to use old rankurl");
        emit signalRunSelfTest();
        return;
    }
    // A non-empty rank URL proves that center and user are set. The local override replaces that
    // URL but cannot stand in for an empty one.
    openPage(rankUrl(rankLevelUrl, center->GetLocalSelfTestUrl(), user->token), QStringLiteral("rank page"));
}

void RankLevelWindow::stopRank()
{
    // A repeated stop must not refresh the courses again.
    if (!isVisible())
        return;
    closePage();
    emit signalRefreshCourses();
}

void RankLevelWindow::stopRankNoRefresh()
{
    closePage();
}
