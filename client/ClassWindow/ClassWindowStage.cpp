// The class window's stage: the page's messages to single tiles, the stage
// and award layouts, the two interactive modes with the course's face
// stickers, the tiles' stage flags and the award picture rule.
#include "ClassWindow/CCourvaleClassWindow.h"

#include "Agora/AgoraEngine.h"
#include "ClassWindow/CRoleIconView.h"
#include "ClassWindow/CRoleView.h"
#include "ClassWindow/CTrophyWidget.h"
#include "common/ClientLog.h"
#include "common/ClientSystemInfo.h"
#include "common/CommonFunc.h"
#include "common/CorvaleAppBase.h"
#include "services/ZorvanDataCenter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>

namespace {
// Applies the page's layout and mode messages to the participants' tiles. A message is checked for
// class state and form, its targets are resolved to tiles, the tiles are moved, and only then are
// the stage flags recomputed from the tiles' real geometry. Being on stage is therefore not stored
// from the message but derived from whether a tile has left its home area. The interactive mode
// and the local user's stage position together decide whether award videos may play on a weak
// machine. Course stickers are registered with the engine and the ones accepted are reported to
// the page.
QSharedPointer<ZorvanDataCenter> dataCenter()
{
    CorvaleAppBase *app = CorvaleAppBase::instance();
    return app ? app->dataCenter() : QSharedPointer<ZorvanDataCenter>();
}

const char *const kSlashes = "////////////////////////////////////////////////////////////";

// The one text argument as a JSON object; false when it is not one text or
// does not parse to an object.
bool parseOne(const QVariantList &arguments, QJsonObject *out)
{
    if (arguments.size() != 1 || arguments.at(0).type() != QVariant::String)
        return false;
    // Text that does not parse gives a null document, so it fails the object test below just as an
    // array does. The output is left untouched on failure.
    const QJsonDocument doc = QJsonDocument::fromJson(arguments.at(0).toString().toUtf8());
    if (!doc.isObject())
        return false;
    *out = doc.object();
    return true;
}

bool isOneTextArgument(const QVariantList &arguments)
{
    return arguments.size() == 1 && arguments.at(0).type() == QVariant::String;
}

int intOf(const QJsonObject &object, const char *key)
{
    // A missing key, a text such as "12" and a fractional number all read as 0, so a message
    // without a target is looked up as uid 0.
    return object.value(QLatin1String(key)).toInt();
}

QRect rectOf(const QJsonObject &entry)
{
    return QRect(intOf(entry, "x"), intOf(entry, "y"), intOf(entry, "width"), intOf(entry, "height"));
}
} // namespace

// Returned by reference so a caller can replace the function that supplies the memory size. The
// one static object is shared by all windows and is created on first use.
std::function<QString()> &CCourvaleClassWindow::memorySizeSource()
{
    static std::function<QString()> source = [] { return GetMemorySize(); };
    return source;
}

CRoleView *CCourvaleClassWindow::stageTile(int uid) const
{
    // The teacher is tried first, so a uid equal to the teacher's is not looked up among the
    // students. Callers must handle a null result for a uid without a tile.
    if (m_pTeacherView && m_pTeacherView->getUid() == uid)
        return m_pTeacherView;
    return studentView(uid);
}

void CCourvaleClassWindow::onReceiveSingleMsg(const QVariantList &arguments)
{
    if (!m_bInClassRoom) {
        LOG_ERROR("[CLIENT] Error call onReceiveSingleMsg: m_bInClassRoom=%d", int(m_bInClassRoom));
        return;
    }
    if (m_bPreview) {
        LOG_ERROR("[CLIENT] Error preview call onReceiveSingleMsg");
        return;
    }
    if (!isOneTextArgument(arguments)) {
        LOG_ERROR("[CLIENT] arguments error onReceiveSingleMsg size:%d", int(arguments.size()));
        return;
    }
    const QString text = arguments.at(0).toString();
    LOG_INFO("[REVNT] onReceiveSingleMsg: \n\tinfo:%s", text.toUtf8().constData());
    QJsonObject message;
    if (!parseOne(arguments, &message))
        return;
    const int target = intOf(message, "target");
    const QString type = message.value(QStringLiteral("type")).toString();
    // The teacher's branch returns early, so moving the teacher's tile does not recompute the
    // students' stage flags. The tile gets the original text, not the parsed object.
    if (m_pTeacherView && m_pTeacherView->getUid() == target) {
        m_pTeacherView->ReceiveSingleMsg(text);
        if (m_pTeacherIconView)
            m_pTeacherIconView->ReceiveSingleMsg(text);
        return;
    }
    CRoleView *view = studentView(target);
    CRoleIconView *icon = studentIconView(target);
    if (view && icon) {
        if (type == QLatin1String("AddTrophy")) {
            // A trophy before the channel is joined would count on tiles
            // nobody sees yet: dropped whole.
            if (!m_bLoginClassRoom) {
                LOG_ERROR("[CLIENT] Error call onReceiveSingleMsg AddTrophy: m_bLoginClassRoom=%d",
                          int(m_bLoginClassRoom));
                return;
            }
            const int seat = view->getIndex();
            LOG_INFO("[CLIENT] onAddoneTrophy: idx:%d", seat);
            // Seats count from 1 and the targets from 0: seat 3 sets targets[2] to 1 and leaves
            // the other three at 0. Any other seat skips this step, but the message still reaches
            // both tiles below.
            if (seat >= 1 && seat <= 4) {
                TrophySeats seats = trophySeats();
                for (int &t : seats.targets)
                    t = 0;
                seats.targets[seat - 1] = 1;
                showTrophySeats(seats);
            }
        }
        view->ReceiveSingleMsg(text);
        icon->ReceiveSingleMsg(text);
    }
    // A new position can move a tile onto or off the stage, so the flags are recomputed once the
    // tile has handled the message.
    if (type == QLatin1String("SetVideoPos"))
        CheckStudentsMuteState();
}

void CCourvaleClassWindow::onReceiveStageMsg(const QVariantList &arguments)
{
    if (!m_bInClassRoom) {
        LOG_ERROR("[CLIENT] Error call onReceiveStageMsg: m_bInClassRoom=%d", int(m_bInClassRoom));
        return;
    }
    if (m_bPreview || !isOneTextArgument(arguments))
        return;
    LOG_INFO("[REVNT] onReceiveStageMsg: \n\tinfo:%s", arguments.at(0).toString().toUtf8().constData());
    QJsonObject message;
    if (!parseOne(arguments, &message))
        return;
    // Kept beyond this message: applyWordCorrection shows the words only while this flag is true.
    m_bStageStatus = message.value(QStringLiteral("status")).toBool();
    QMap<CRoleView *, QRect> rects;
    // The map sorts by the entry's index, so on-stage tiles are positioned in ascending order
    // whatever order the page used: entries with indexes 3 and 1 are placed as 1, then 3.
    std::map<int, CRoleView *> onStage;
    QList<CRoleView *> offStage;
    for (const QJsonValue &value : message.value(QStringLiteral("users")).toArray()) {
        const QJsonObject entry = value.toObject();
        CRoleView *tile = stageTile(intOf(entry, "target"));
        if (!tile)
            continue;
        rects[tile] = rectOf(entry);
        if (entry.value(QStringLiteral("onStage")).toBool())
            onStage[intOf(entry, "index")] = tile;
        else
            offStage << tile;
    }
    for (CRoleView *tile : qAsConst(offStage)) {
        const QRect r = rects.value(tile);
        tile->SetVideoPos(r.x(), r.y(), r.width(), r.height());
    }
    for (const auto &entry : onStage) {
        const QRect r = rects.value(entry.second);
        entry.second->SetVideoPos(r.x(), r.y(), r.width(), r.height());
    }
    // Reads the tiles' geometry, so it has to follow both placement loops.
    CheckStudentsMuteState();
}

void CCourvaleClassWindow::onStageForAward(const QVariantList &arguments)
{
    LOG_INFO("[REVNT] onStageForAward start");
    LOG_INFO("%s", kSlashes);
    if (!m_bInClassRoom) {
        LOG_ERROR("[CLIENT] Error call onStageForAward: m_bInClassRoom=%d", int(m_bInClassRoom));
        return;
    }
    if (m_bPreview)
        return;
    // A wrong argument or unreadable text only skips the layout; the closing log lines are still
    // written.
    if (isOneTextArgument(arguments)) {
        LOG_INFO("[REVNT] onStageForAward: \n\tinfo:%s", arguments.at(0).toString().toUtf8().constData());
        QJsonObject message;
        if (parseOne(arguments, &message)) {
            QMap<CRoleView *, QRect> rects;
            QList<CRoleView *> onStage;
            QList<CRoleView *> offStage;
            for (const QJsonValue &value : message.value(QStringLiteral("users")).toArray()) {
                const QJsonObject entry = value.toObject();
                CRoleView *tile = stageTile(intOf(entry, "target"));
                if (!tile)
                    continue;
                rects[tile] = rectOf(entry);
                (entry.value(QStringLiteral("onStage")).toBool() ? onStage : offStage) << tile;
            }
            // Off-stage tiles are moved first and on-stage ones after them, each group in the
            // page's own order, since no index is read here.
            for (CRoleView *tile : offStage + onStage) {
                const QRect r = rects.value(tile);
                tile->SetVideoPos(r.x(), r.y(), r.width(), r.height());
            }
            CheckStudentsMuteState();
            // Must follow the moves too, as it tests whether the local student's own tile is on
            // stage.
            CheckAwardVideoState();
        }
    }
    LOG_INFO("[REVNT] onStageForAward end");
    LOG_INFO("%s", kSlashes);
}

// The "mode" of the page's one JSON text: 0 or 1, -1 for any other; false
// for a wrong argument list.
static bool readMode(const QVariantList &arguments, int *mode)
{
    if (!isOneTextArgument(arguments))
        return false;
    const QJsonObject object = CommonFunc::jsonObjectFromString(arguments.at(0).toString());
    // An object without the key selects mode 0. A text "1" gives -1, and so does 1.5, because it
    // is not a whole number.
    const QJsonValue value = object.value(QStringLiteral("mode"));
    *mode = value.isUndefined() ? 0 : (value.isDouble() ? value.toInt(-1) : -1);
    if (value.isDouble() && value.toDouble() != double(*mode))
        *mode = -1;
    return true;
}

// The two mode handlers take the same argument and accept 0 and 1 only;
// every refusal is logged under the handler's name.
static bool readSwitchMode(const char *handler, const QVariantList &arguments, int *mode)
{
    if (!readMode(arguments, mode)) {
        LOG_ERROR("[CLIENT] %s error argument", handler);
        return false;
    }
    LOG_INFO("[CLIENT] %s: \t%s", handler, arguments.at(0).toString().toUtf8().constData());
    // Both -1 from readMode and whole numbers such as 2 stop here, so the callers cast only 0 or 1
    // to their enums.
    if (*mode != 0 && *mode != 1) {
        LOG_ERROR("[CLIENT] %s error mode ", handler);
        return false;
    }
    return true;
}

void CCourvaleClassWindow::onInteractiveMode(const QVariantList &arguments)
{
    int mode = 0;
    if (!readSwitchMode("onInteractiveMode", arguments, &mode))
        return;
    // The mode is set before CheckAwardVideoState, whose rule depends on m_interactiveMode.
    setInteractiveMode(static_cast<InteractiveMode>(mode));
    CheckAwardVideoState();
    // Leaving the mode switches off every sticker bundle; entering it registers the course's
    // bundles again and reports the result to the page.
    if (mode == 0) {
        if (AgoraEngine *engine = AgoraEngine::GetInstance())
            engine->disableAllBundles();
    } else {
        checkLocalPasterResource();
    }
}

void CCourvaleClassWindow::onVideoInteractiveMode(const QVariantList &arguments)
{
    int mode = 0;
    if (!readSwitchMode("onVideoInteractiveMode", arguments, &mode))
        return;
    setVideoInteractiveMode(static_cast<VideoInteractiveMode>(mode));
}

bool CCourvaleClassWindow::IsOnStage(CRoleView *role)
{
    // On stage means not overlapping the role's home area at all. With a home area at 0,0 sized
    // 100 by 100, a tile at x 99 still overlaps and is off stage, while one at x 100 is on stage.
    // A null role is off stage.
    return role && !role->geometry().intersects(GetHotAreaByRole(role->getRoleType()));
}

void CCourvaleClassWindow::CheckStudentsMuteState()
{
    const QRect home = GetHotAreaByRole(Role_Student);
    const bool anyOnStage = anyStudentOnStage();
    LOG_INFO("[CLIENT] check student mute state, stagestatus:%d.", int(anyOnStage));
    for (CRoleView *view : qAsConst(m_studentViews)) {
        // Each student receives two facts: whether anybody is on stage, and whether this tile is.
        // The second can be true only when the first is.
        const bool onStage = anyOnStage && !view->geometry().intersects(home);
        view->SetStudentStageState(anyOnStage, onStage);
        if (CRoleIconView *icon = studentIconView(view->getUid()))
            icon->SetStudentStageState(anyOnStage, onStage);
    }
    // Raised after the students are handled, so the teacher's tile ends above the tiles it may
    // overlap.
    AdjustZorder();
}

void CCourvaleClassWindow::CheckAwardVideoState()
{
    if (m_pTeacherView && m_pTeacherView->getUid() == m_nUserId)
        return;
    QString memory = memorySizeSource()();
    // Removing the unit lets "8 GB" read as 8. A text that is still not a number reads as 0 and so
    // counts as low memory.
    memory.remove(QStringLiteral(" GB"));
    const QSharedPointer<ZorvanDataCenter> center = dataCenter();
    const bool low = memory.trimmed().toDouble() < 4 || (center && center->IsLowDeviceWhenAward());
    // On a stronger machine the tiles keep whatever award setting they had.
    if (!low)
        return;
    CRoleView *own = studentView(m_nUserId);
    if (!own)
        return;
    const bool ownOnStage = !own->geometry().intersects(GetHotAreaByRole(Role_Student));
    // Award videos are turned off for all students only while the local student is on stage in
    // mode 1. Either condition ending turns them on again at the next check.
    const bool enabled = !(ownOnStage && m_interactiveMode == 1);
    for (CRoleView *view : qAsConst(m_studentViews))
        view->SetAwardVideoEnable(enabled);
}

void CCourvaleClassWindow::AdjustZorder()
{
    if (m_pTeacherView)
        m_pTeacherView->raise();
}

void CCourvaleClassWindow::checkLocalPasterResource()
{
    AgoraEngine *engine = AgoraEngine::GetInstance();
    QJsonArray resource;
    for (const ZorvanPaster &paster : qAsConst(m_zorvanCourse.pasters)) {
        BundleInfo info;
        info.id = paster.pasterId;
        // Only stickers the engine accepts are listed. Without an engine the list stays empty, yet
        // the page is still told.
        if (engine && engine->registerBundle(info))
            resource.append(paster.pasterId);
    }
    if (engine)
        engine->logCurrentRegisteredBundle();
    const QJsonObject value { { QStringLiteral("userId"), signedInUserId() },
                              { QStringLiteral("resource"), resource } };
    const QString text = CommonFunc::jsonObjectToString(value);
    LOG_INFO("[CLIENT] Tell server local pasterResource: \t%s", text.toUtf8().constData());
    if (!m_pCefWindow)
        return;
    QCefEvent event("PasterResource");
    event.setStringProperty(QStringLiteral("value"), text);
    m_pCefWindow->broadcastEvent(QStringLiteral("PasterResource"), event);
}

void CCourvaleClassWindow::SendClassStateToWeb()
{
    LOG_INFO("SendClassStateToWeb");
    // In preview nothing is sent and the stored state is kept; otherwise it is cleared after the
    // attempt, even when there is no page window to receive it.
    if (!m_bPreview) {
        if (m_pCefWindow)
            sendPageEvent(m_bLastClassStateGet ? "GetClassState" : "UpdateClassState", m_sLastClassState);
        m_sLastClassState.clear();
    }
    CheckStudentsMuteState();
    CheckAwardVideoState();
    // A local student who is off stage in mode 1 should show no stickers, so the bundles are
    // switched off. The loop stops at the own tile because the switch covers all bundles.
    if (m_interactiveMode == 1) {
        for (CRoleView *view : qAsConst(m_studentViews)) {
            if (view->getUid() == m_nUserId && !IsOnStage(view)) {
                if (AgoraEngine *engine = AgoraEngine::GetInstance())
                    engine->disableAllBundles();
                LOG_INFO("[CLIENT] in award page: disable bundles when self understage");
                break;
            }
        }
    }
}
