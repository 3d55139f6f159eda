// The courseware page's service calls: ending or reloading the class (with
// the evaluation first), help and help messages, moving the window, the
// page's log, its profile strings and action records, the switches of the
// quality reports, the word-correction strip and the end of a notice's time
// limit.
#include "ClassWindow/CCourvaleClassWindow.h"

#include "ClassWindow/CClassEvaluateView.h"
#include "ClassWindow/CCorrectWords.h"
#include "ClassWindow/CIssueView.h"
#include "ClassWindow/CRoleIconView.h"
#include "ClassWindow/CRoleView.h"
#include "DownloadManager/JsonRead.h"
#include "KXConstants.h"
#include "common/CConfigManager.h"
#include "common/ClientLog.h"
#include "common/CommonFunc.h"
#include "services/analytics/KXActionRecordManager.h"
#include "services/analytics/KXActionRecordWebInternal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Turns calls from the page into actions on the window, its views and its timers. Handlers that
// read arguments check their number and exact types first and drop a call that does not fit,
// without answering the page. Help calls also need a joined class and no preview. Closing can be
// diverted to the evaluation view, which then leaves the channel itself. Answers go back as
// broadcast events and are dropped when there is no browser window.
constexpr int kEvaluateAfterMinutes = 25;

// Compares the stored type and converts nothing: a double 2.0 does not pass as Int, and an extra
// argument fails the call as well.
bool isOne(const QVariantList &arguments, QVariant::Type type)
{
    return arguments.size() == 1 && arguments.at(0).type() == type;
}

bool isOneText(const QVariantList &arguments)
{
    return isOne(arguments, QVariant::String);
}

bool defaultSystemMove(QWindow *window)
{
    // False both for a null window and when the platform cannot start the move; onDrag logs either
    // as a refusal.
    return window && window->startSystemMove();
}

CCourvaleClassWindow::SystemMoveFunction &systemMove()
{
    static CCourvaleClassWindow::SystemMoveFunction move = defaultSystemMove;
    return move;
}

} // namespace

// The function is shared by all class windows. An empty one puts the default back, so onDrag can
// call it without testing it.
void CCourvaleClassWindow::setSystemMoveFunction(SystemMoveFunction move)
{
    systemMove() = move ? std::move(move) : SystemMoveFunction(defaultSystemMove);
}

void CCourvaleClassWindow::onClose(const QVariantList &arguments)
{
    LOG_DEBUG("[CLIENT] onClose argc:%d.", int(arguments.size()));
    if (!isOne(arguments, QVariant::Int)) {
        LOG_ERROR("[CLIENT] onClose argc error.");
        return;
    }
    const int type = arguments.at(0).toInt();
    LOG_DEBUG("[CLIENT] onClose evaluate check:\t\t\t\t\n\t type:%d,\t\t\t\t\n\t course_type:%u,\t\t\t\t\n\t "
              "client_type:%s,",
              type, unsigned(m_zorvanCourse.courseType), m_sRole.toUtf8().constData());
    // showEvaluateView stands last because it acts as well as answers: it runs only once the type,
    // role and course fit. True means it has already left the channel, so nothing more is done
    // here. False, for instance too early in the lesson, lets the close go on by its type.
    if (type == Offline_Normal && m_eRoleType == Role_Student
        && (m_zorvanCourse.courseType == 0 || m_zorvanCourse.courseType == 12) && showEvaluateView())
        return;
    // These types go to OfflineClass unchanged. A reload instead runs through onReloadClass, which
    // also joins again, and is refused in a preview. Other types are only logged.
    if ((type >= 1 && type <= 4) || type == 9) {
        OfflineClass(type);
    } else if (type == Offline_Restart) {
        if (m_bPreview) {
            LOG_ERROR("[CLIENT] Error preview call onClose reload:");
            return;
        }
        onReloadClass();
    } else {
        LOG_ERROR("[CLIENT] onClose argc error.");
    }
}

// Returns true only after the view is shown and the channel left. On false nothing has been
// changed, so onClose can carry on with an ordinary close.
bool CCourvaleClassWindow::showEvaluateView()
{
    LOG_DEBUG("[CLIENT] show evaluate view begin.");
    if (!m_pClassManager || !m_pEvaluateView)
        return false;
    // Whole minutes since the start by the server clock; before the start
    // counts as too early.
    const qint64 minutes = classTime() / 60000;
    // The division drops the rest: 24 min 59 s is 1499000 ms and gives 24, too early, while
    // 1500000 ms gives 25 and passes. An empty tag list also rules the view out.
    if (classTime() < 0 || minutes < kEvaluateAfterMinutes || m_sTagList.isEmpty())
        return false;
    m_pEvaluateView->setPosition(position());
    m_pEvaluateView->resize(size());
    m_pEvaluateView->showView(m_zorvanCourse.startTime, m_zorvanCourse.courseType, m_sTagList,
                              m_zorvanCourse.courseId, m_zorvanCourse.certificate);
    OfflineClass(Offline_LeaveChannel);
    LOG_DEBUG("[CLIENT] show evaluate view end.");
    return true;
}

void CCourvaleClassWindow::onHelp(const QVariantList &)
{
    if (!m_bInClassRoom) {
        LOG_ERROR("[CLIENT] Error call onHelp: m_bInClassRoom=%d", int(m_bInClassRoom));
        return;
    }
    if (m_bPreview) {
        LOG_ERROR("[CLIENT] Error preview call onHelp!");
        return;
    }
    LOG_INFO("[CLIENT] onHelp");
    // Without issues to choose from, the help view is not opened and the student list stays as it
    // is.
    if (m_sIssueList.isEmpty())
        return;
    QJsonArray students = m_studentList.toArray();
    for (int i = 0; i < students.size(); ++i) {
        QJsonObject student = students.at(i).toObject();
        // Going through QVariant accepts the id as a number or as numeric text, 1024 or "1024";
        // toInt() on the JSON value itself would read the text as 0.
        CRoleView *view = studentView(student.value(QStringLiteral("studentId")).toVariant().toInt());
        // A student without a view is listed as not violating, so the key is present in each entry
        // handed to the issue view.
        student.insert(QStringLiteral("bViolatedVideo"), view ? view->funcInfo().bViolatedVideo : false);
        // student is a copy of the entry, so the added key has to be written back into the array.
        students[i] = student;
    }
    // The entries keep the key until the next class state replaces the list.
    if (m_studentList.isArray())
        m_studentList = students;
    if (m_pIssueView)
        m_pIssueView->showView(m_sIssueList,
                               QString::fromUtf8(QJsonDocument(students).toJson(QJsonDocument::Indented)),
                               m_zorvanCourse.courseId);
}

void CCourvaleClassWindow::onHelpMessage(const QVariantList &arguments)
{
    if (!m_bInClassRoom) {
        LOG_ERROR("[CLIENT] Error call onHelpMessage: m_bInClassRoom=%d", int(m_bInClassRoom));
        return;
    }
    if (m_bPreview) {
        LOG_ERROR("[CLIENT] Error preview call onHelpMessage!");
        return;
    }
    LOG_INFO("[CLIENT] onHelpMessage");
    if (!isOneText(arguments))
        return;
    LOG_INFO("[CLIENT] recive help message: %s", arguments.at(0).toString().toUtf8().constData());
    QJsonObject message = CommonFunc::jsonObjectFromString(arguments.at(0).toString());
    // The title is compared without regard to case. Messages with other titles end here, with only
    // the log line above to show for them.
    if (message.value(QStringLiteral("title")).toString().toLower()
        == QString::fromLatin1(KXConstants::BLOCK_CAMERA_ENTIRELY).toLower())
        onViolatedVideoMsg(message);
}

void CCourvaleClassWindow::onViolatedVideoMsg(QJsonObject &violatedJson)
{
    LOG_INFO("[CLIENT] onViolatedVideoMsg");
    if (!violatedJson.contains(QStringLiteral("studentList")))
        return;
    for (const QJsonValue &entry : violatedJson.value(QStringLiteral("studentList")).toArray()) {
        const QJsonObject student = entry.toObject();
        // Only a JSON number gives an id here; numeric text reads as 0. In the same way the flag
        // below must be a real boolean, since 1 or a missing key reads as false and clears the
        // mark.
        const int uid = student.value(QStringLiteral("userId")).toInt();
        const bool violated = student.value(QStringLiteral("isViolationOfVideo")).toBool();
        CRoleView *view = studentView(uid);
        CRoleIconView *icon = studentIconView(uid);
        LOG_INFO("[CLIENT] onViolatedVideoMsg student:%d violated:%d", uid, int(violated));
        // Both must exist before either is set, so the student's view and icon do not show
        // different states.
        if (view && icon) {
            view->SetViolatedVideo(violated);
            icon->SetViolatedVideo(violated);
        }
    }
}

void CCourvaleClassWindow::onDrag(const QVariantList &)
{
    LOG_DEBUG("[CLIENT] onDrag");
    // The window manager moves the window with the pointer until the
    // button is released.
    QWindow *top = this;
    // A system move applies to a top-level window, and this window may be embedded in others, so
    // the search goes up to the outermost parent.
    while (top->parent())
        top = top->parent();
    if (!systemMove()(top))
        LOG_WARN("[CLIENT] onDrag: the window system refused to move the window");
}

void CCourvaleClassWindow::onLog(const QVariantList &arguments)
{
    if (!isOneText(arguments))
        return;
    LOG_INFO("[WEBLOG] %s", arguments.at(0).toString().toUtf8().constData());
    // The first log line is taken as the sign that the page is running. It closes the browser step
    // and opens the courseware step with the same elapsed time, so the two meet without a gap or
    // overlap.
    if (!m_bWebLogged && m_pEnterClassSteps) {
        const qint64 elapsed = enterClassElapsed();
        EnterClassSteps::close(m_pEnterClassSteps->initBrowser, elapsed);
        EnterClassSteps::open(m_pEnterClassSteps->initCourseware, elapsed);
        m_pEnterClassSteps->coursewareLoadedTime = serverTime();
    }
    // Set even when no steps are being kept, so steps that appear later are not stamped by a later
    // log line.
    m_bWebLogged = true;
}

void CCourvaleClassWindow::onSetWebProfileString(const QVariantList &arguments)
{
    if (arguments.size() != 2 || arguments.at(0).type() != QVariant::String
        || arguments.at(1).type() != QVariant::String)
        return;
    if (CConfigManager *config = CConfigManager::GetInstance())
        config->SetWebProfileString(arguments.at(0).toString(), arguments.at(1).toString());
}

void CCourvaleClassWindow::onGetWebProfileString(const QVariantList &arguments)
{
    if (!isOneText(arguments))
        return;
    CConfigManager *config = CConfigManager::GetInstance();
    // Without a configuration the value is empty, but the event is still sent, so a page waiting
    // for the callback gets its answer.
    const QString value = config ? config->GetWebProfileString(arguments.at(0).toString()) : QString();
    if (!m_pCefWindow)
        return;
    QCefEvent event("callback_GetWebProfileString");
    event.setStringProperty(QStringLiteral("value"), value);
    m_pCefWindow->broadcastEvent(QStringLiteral("callback_GetWebProfileString"), event);
}

void CCourvaleClassWindow::onWebActionRecord(const QVariantList &arguments)
{
    if (!isOneText(arguments))
        return;
    // The record lives on the stack, and its pointer is valid only until this handler returns.
    KXActionRecordWebInternal record;
    record.setData(CommonFunc::jsonObjectFromString(arguments.at(0).toString()));
    KXActionRecordManager::instance()->addRecord(&record);
}

void CCourvaleClassWindow::onDataCollectConfig(const QVariantList &arguments)
{
    LOG_INFO("[CLIENT] onDataCollectConfig");
    if (!isOneText(arguments))
        return;
    LOG_INFO("[CLIENT] onDataCollectConfig message:%s", arguments.at(0).toString().toUtf8().constData());
    const QJsonObject config = CommonFunc::jsonObjectFromString(arguments.at(0).toString());
    // Only a number switches on: the boolean true reads as 0.
    const bool on = config.value(QStringLiteral("isOpen")).toInt() != 0;
    const QString type = config.value(QStringLiteral("type")).toString();
    const double seconds = config.value(QStringLiteral("value")).toDouble();
    QTimer *timer = nullptr;
    // Flag and interval are stored even when they stop the timer, so the configuration holds what
    // the page last sent. An unknown type leaves both reports untouched.
    if (type == QLatin1String("netMachine")) {
        m_dataCollectionConfig.netMachine = on;
        m_dataCollectionConfig.netMachineInterval = seconds;
        timer = &m_netMachineTimer;
    } else if (type == QLatin1String("videoQuality")) {
        m_dataCollectionConfig.videoQuality = on;
        m_dataCollectionConfig.videoQualityInterval = seconds;
        timer = &m_videoQualityTimer;
    } else {
        return;
    }
    // Seconds become milliseconds: isOpen 1 with value 2.5 restarts the timer at 2500. With isOpen
    // 1 and value 0 the flag stays on but the timer is stopped, because a zero interval would fire
    // without pause.
    if (on && seconds > 0)
        CommonFunc::restartTimer(timer, JsonRead::toInteger<int>(seconds * 1000));
    else
        CommonFunc::stopTimer(timer);
}

void CCourvaleClassWindow::onShowCorrectWords(const QVariantList &arguments)
{
    LOG_INFO("[CLIENT] onShowCorrectWords");
    if (!isOneText(arguments))
        return;
    LOG_INFO("[CLIENT] onShowCorrectWords word=%s", arguments.at(0).toString().toUtf8().constData());
    // The argument is handed on as it came, not parsed as JSON as in the other text calls nearby.
    if (m_pCorrectWords)
        m_pCorrectWords->showCorrectWords(arguments.at(0).toString());
}

void CCourvaleClassWindow::onHideCorrectWords(const QVariantList &)
{
    LOG_INFO("[CLIENT] onHideCorrectWords");
    if (m_pCorrectWords)
        m_pCorrectWords->hideCorrectWords();
}

// Runs when the notice timer is up, which playSound starts if the sound file is missing. The page
// gets the same event as after real playback, but with success false. No mute reason is removed,
// since that path of playSound adds none.
void CCourvaleClassWindow::onNoticeEnd()
{
    LOG_INFO("[CLIENT] onNoticeEnd");
    // Stopped first, so that one missing sound yields one event even if the timer repeats, and
    // also when there is no page to tell.
    CommonFunc::stopTimer(&m_noticeTimer);
    if (!m_pCefWindow)
        return;
    QCefEvent event("SendNoticeSoundOver");
    event.setBoolProperty(QStringLiteral("success"), false);
    m_pCefWindow->broadcastEvent(QStringLiteral("SendNoticeSoundOver"), event);
}
