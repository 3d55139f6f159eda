/*
 * Looks up the image and link of two entrances in the server's triggers, opens the link in the
 * lobby's web window and records showings and clicks. openArdmathUrl runs the whole path:
 * getArdmoorLink picks the link and adds the token, openUrl hands it to openPage, and
 * doRecordArdmoorAccess sends the click record. The data centre and the user are fetched anew on
 * each call, so nothing is cached here.
 */
#include "lobby/web/ArdmoorAccess.h"

#include "BaseWindow/WebPageToken.h"
#include "common/ClientLog.h"
#include "common/CorvaleAppBase.h"
#include "services/ZorvanDataCenter.h"
#include "services/ZorvanStudent.h"
#include "services/analytics/KXActionRecordArdmoorLink.h"
#include "services/analytics/KXActionRecordManager.h"

namespace {
QSharedPointer<ZorvanDataCenter> dataCenter()
{
    CorvaleAppBase *app = CorvaleAppBase::instance();
    // Null without an application object, so callers test the result before using it.
    return app ? app->dataCenter() : QSharedPointer<ZorvanDataCenter>();
}

const ZorvanStudent *student(const QSharedPointer<ZorvanUser> &user)
{
    // Gives null for a missing user and for one that is not a student. The raw pointer does not
    // keep the user alive, so it must not be stored.
    return dynamic_cast<const ZorvanStudent *>(user.data());
}
} // namespace

ArdmoorAccess::ArdmoorAccess(QWindow *lobby)
    : LobbyWebWindow(lobby)
{
}

QString ArdmoorAccess::getArdmoorIcon(ArdmoorAccess::ArdmoorSorce sorce_type)
{
    const QSharedPointer<ZorvanDataCenter> center = dataCenter();
    // Without a data centre, default-constructed triggers stand in, and their image address is
    // returned.
    const ZorvanServerTriggers triggers = center ? center->GetServerTriggers() : ZorvanServerTriggers();
    switch (sorce_type) {
    case kPopup:
        return triggers.popupImgUrl;
    case kLabel:
        return triggers.floatWinImgUrl;
    }
    LOG_DEBUG("getArdmoorIcon params error: %d", static_cast<int>(sorce_type));
    return QString();
}

QString ArdmoorAccess::getArdmoorLink(ArdmoorAccess::ArdmoorSorce sorce_type)
{
    const QSharedPointer<ZorvanDataCenter> center = dataCenter();
    const ZorvanServerTriggers triggers = center ? center->GetServerTriggers() : ZorvanServerTriggers();
    QString link;
    if (sorce_type == kPopup)
        link = triggers.popupUrl.trimmed();
    else if (sorce_type == kLabel)
        link = triggers.buttonBannerUrl.trimmed();
    else
        LOG_DEBUG("getArdmoorLink params error: %d", static_cast<int>(sorce_type));
    const ZorvanStudent *user = center ? student(center->GetUser()) : nullptr;
    // An empty link, or a user who is not a student, leaves before the token step with the trimmed
    // link unchanged. Trimming makes a link of blanks count as empty.
    if (!user || link.isEmpty())
        return link;
    // The partner token goes only to an https page; any other link gives none.
    const QUrl page = WebPageToken::withToken(link, user->vipInfo);
    if (!page.isValid()) {
        LOG_ERROR("[Client] ardmoor access url is not https: %s",
                  WebPageToken::forLog(link).toUtf8().constData());
        return QString();
    }
    // Encoded in full because openUrl parses the text again in strict mode, which refuses
    // characters such as a raw space.
    return page.toString(QUrl::FullyEncoded);
}

void ArdmoorAccess::openUrl(QString url)
{
    // A link missing from the triggers and one refused by getArdmoorLink both arrive here as an
    // empty string.
    if (url.isEmpty()) {
        LOG_ERROR("[Client] ardmoor access url empty: %s", url.toUtf8().constData());
        return;
    }
    openPage(QUrl(url, QUrl::StrictMode), QStringLiteral("partner page"));
}

void ArdmoorAccess::openArdmathUrl(ArdmoorAccess::ArdmoorSorce url_flag)
{
    openUrl(getArdmoorLink(url_flag));
    // The click is recorded whether or not a page was opened.
    doRecordArdmoorAccess(kOpenUrl, url_flag);
}

void ArdmoorAccess::stopStageTest()
{
    if (!isVisible())
        return;
    closePage();
}

void ArdmoorAccess::stopStageTestNoRefresh()
{
    // Closes without the visibility test of stopStageTest, so a hidden window's page is closed as
    // well.
    closePage();
}

void ArdmoorAccess::doRecordArdmoorAccess(ArdmoorAccess::ArdmoorAction act_type,
                                          ArdmoorAccess::ArdmoorSorce acc_type)
{
    LOG_INFO("[CLIENT] doRecordArdmoorAccess Params: %d, %d", static_cast<int>(act_type),
             static_cast<int>(acc_type));
    KXActionRecordArdmoorLink record;
    const QSharedPointer<ZorvanDataCenter> center = dataCenter();
    if (const ZorvanStudent *user = center ? student(center->GetUser()) : nullptr)
        record.userId = user->userId;
    if (act_type == kShowLabel) {
        record.eventName = QStringLiteral("moorlet_entrance_expose");
        // A showing has entrance code 1 whatever acc_type is; for a click the code depends on it,
        // 1 for the popup and 3 for the label.
        record.entrance_code = 1;
        emit setArdmathPopupState(6);
    } else if (act_type == kOpenUrl) {
        record.eventName = QStringLiteral("moorlet_entrance_click");
        if (acc_type == kPopup)
            record.entrance_code = 1;
        else if (acc_type == kLabel)
            record.entrance_code = 3;
        else
            LOG_ERROR("doRecordArdmoorAccess ArdmoorSorce error: %d", static_cast<int>(acc_type));
    } else {
        LOG_ERROR("doRecordArdmoorAccess ArdmoorAction error: %d", static_cast<int>(act_type));
    }
    // Without a manager the record is dropped.
    if (KXActionRecordManager *manager = KXActionRecordManager::instance())
        manager->addRecord(&record);
}
