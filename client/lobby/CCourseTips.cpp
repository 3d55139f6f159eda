/*
 * Turns the course schedule into lobby tips, one pass per timer tick. A pass takes the schedule
 * and the server time from the data center, fills an empty slot with the earliest lesson that
 * search accepts, and lets updateMain or updateSide emit a show, update or hide signal for it. A
 * slot keeps its lesson until that lesson has ended or stop is called, so other candidates wait.
 * Flags per record decide between showing and updating. followSchedule has to run before the flags
 * are read, because it ties them to the current schedule.
 */
#include "lobby/CCourseTips.h"

#include "common/CorvaleAppBase.h"
#include "lobby/CClassManager.h"
#include "services/ZorvanDataCenter.h"
#include "services/ZorvanStudentClassSchedule.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QMetaObject>
#include <QQuickView>

namespace {
constexpr int kTickMs = 1000;
constexpr qint64 kMinuteMs = 60000;
constexpr qint64 kHourMs = 3600000;

QSharedPointer<ZorvanDataCenter> dataCenter()
{
    CorvaleAppBase *app = CorvaleAppBase::instance();
    // A null result makes onTimeout skip its pass.
    return app ? app->dataCenter() : QSharedPointer<ZorvanDataCenter>();
}

QString two(qint64 n)
{
    // Pads to at least two digits without cutting longer numbers: 5 gives "05" and 125 gives
    // "125".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The lesson and start lines that close every main tip.
QString lessonLines(const ZorvanCourse &course)
{
    return QStringLiteral("\r\n课程: ") + course.topic + QStringLiteral("\r\n时间: ")
        + QDateTime::fromMSecsSinceEpoch(course.startTime).toString(QStringLiteral("hh:mm"));
}
} // namespace

CCourseTips::CCourseTips(CClassManager *controller, QQuickView *mainView)
    : m_controller(controller)
    , m_mainView(mainView)
{
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &CCourseTips::onTimeout);
}

CCourseTips::~CCourseTips()
{
    m_timer.stop();
}

void CCourseTips::start()
{
    m_timer.start(kTickMs);
    onTimeout();
}

void CCourseTips::stop()
{
    m_timer.stop();
    if (m_main) {
        m_main.reset();
        emit m_controller->signalHideTips();
    }
    if (m_intensive) {
        m_intensive.reset();
        emit m_controller->signalHideIntensiveTips();
    }
    if (m_test) {
        m_test.reset();
        emit m_controller->signalHideTestTips();
    }
    m_remembered = ZorvanCourse();
}

void CCourseTips::rememberCourse(const ZorvanCourse &course)
{
    m_remembered = course;
}

QString CCourseTips::durationText(qint64 ms)
{
    // Exactly one hour still uses the short form: 3600000 gives "60:00", while 3661000 gives
    // "01:01:01". The remainder below a second is dropped, so 65999 gives "01:05".
    const qint64 seconds = ms / 1000;
    if (ms <= kHourMs)
        return two(seconds / 60) + QLatin1Char(':') + two(seconds % 60);
    return two(seconds / 3600) + QLatin1Char(':') + two(seconds % 3600 / 60) + QLatin1Char(':')
        + two(seconds % 60);
}

void CCourseTips::followSchedule(const QSharedPointer<ZorvanClassSchedule> &schedule)
{
    // Schedules are compared by pointer, so the flags are rebuilt only when the data center hands
    // out another schedule object.
    if (schedule == m_flagSchedule)
        return;
    // A new schedule: its records start without flags. A lesson still held in
    // a slot (a record of the old schedule) keeps its own.
    QHash<const ZorvanCourse *, Flags> kept;
    // The slot's shared pointer keeps an old record alive, so its address remains a valid key
    // after the old schedule is released.
    for (const QSharedPointer<ZorvanCourse> &held : { m_main, m_intensive, m_test }) {
        if (held && m_flags.contains(held.data()))
            kept.insert(held.data(), m_flags.value(held.data()));
    }
    m_flags = kept;
    m_flagSchedule = schedule;
}

CCourseTips::Flags &CCourseTips::flagsOf(const QSharedPointer<ZorvanCourse> &course)
{
    // The first request for a record inserts an entry with all four flags false.
    return m_flags[course.data()];
}

bool CCourseTips::isCandidate(const QSharedPointer<ZorvanCourse> &course, qint64 now, qint64 prepare)
{
    // A lesson without a topic, or with a zero start or end, gets no tip in any slot.
    if (!course || course->topic.isEmpty() || course->startTime == 0 || course->endTime == 0)
        return false;
    Flags &flags = flagsOf(course);
    // Both main flags set means the main tip is done with this lesson. The side slots search
    // through the same test, so such a lesson is not picked for them either.
    if (flags.mainNotice && flags.mainRunning)
        return false;
    // The window opens exactly prepare milliseconds before the start: for a 10:00 lesson and 15
    // minutes, 09:45:00 already passes.
    if (now < course->startTime - prepare)
        return false;
    if (now > course->endTime) {
        // Ended (perhaps while the lobby was closed): never looked at again.
        flags.mainNotice = true;
        flags.mainRunning = true;
        return false;
    }
    return true;
}

QSharedPointer<ZorvanCourse> CCourseTips::search(Slot slot, const ZorvanStudentClassSchedule &schedule,
                                                 qint64 now, qint64 prepare)
{
    QSharedPointer<ZorvanCourse> found;
    // found is shared by all walks of one search, so the earliest start wins across lists and not
    // just within one.
    auto walk = [&](const ZorvanCourseList &courses) {
        for (const QSharedPointer<ZorvanCourse> &course : courses) {
            // Ties keep the first found.
            if (isCandidate(course, now, prepare) && (!found || course->startTime < found->startTime))
                found = course;
        }
    };
    auto walkIntensive = [&] {
        for (const ZorvanLevelNode &level : schedule.GetIntensiveList()) {
            for (const ZorvanIntensivePhaseItem &phase : level.intensivePhases)
                walk(phase.courses);
        }
    };
    switch (slot) {
    case Slot::Main:
        for (const ZorvanLevelItem &level : schedule.GetLevelList()) {
            for (const ZorvanPhaseItem &phase : level.phases)
                walk(phase.courses);
        }
        walkIntensive();
        walk(schedule.GetAiCourseList());
        // The other courses are a fallback for the main slot: one starting at 9:00 loses to a
        // candidate from the lists above that starts at 9:30.
        if (!found)
            walk(schedule.GetOtherCourseList());
        break;
    case Slot::Intensive:
        walkIntensive();
        break;
    case Slot::Test:
        walk(schedule.GetOtherCourseList());
        break;
    }
    return found;
}

void CCourseTips::onTimeout()
{
    const QSharedPointer<ZorvanDataCenter> center = dataCenter();
    // While the list loads the whole pass is skipped, so held tips are neither updated nor hidden
    // until a later tick.
    if (!center || center->IsCourseListLoading())
        return;
    const QSharedPointer<ZorvanClassSchedule> schedule = center->GetClassSchedule();
    followSchedule(schedule);
    // Null for a schedule of another kind. Empty slots then stay empty, but lessons already held
    // are still updated and ended.
    const auto student = schedule.dynamicCast<ZorvanStudentClassSchedule>();
    // Read once, so every slot in this pass is judged against the same moment.
    const qint64 now = center->GetServerTime();
    const qint64 prepare = center->GetPrepareTime();

    // The search comes before the update, so a slot emptied by updateMain is filled again on the
    // next tick at the earliest.
    if (!m_main && student)
        m_main = search(Slot::Main, *student, now, prepare);
    if (m_main)
        updateMain(now, prepare);

    // The lobby is hidden during a class: the side tips wait for it.
    if (!mainViewVisible())
        return;
    if (!m_intensive && student)
        m_intensive = search(Slot::Intensive, *student, now, prepare);
    if (m_intensive)
        updateSide(Slot::Intensive, now, prepare);
    if (!m_test && student)
        m_test = search(Slot::Test, *student, now, prepare);
    if (m_test)
        updateSide(Slot::Test, now, prepare);
    // Runs after the main slot is settled, because the review tip is dropped while a main lesson
    // is held.
    reviewTip(now);
}

void CCourseTips::updateMain(qint64 now, qint64 prepare)
{
    // A second reference keeps the record alive when m_main is reset, here or by a receiver of the
    // signals below.
    const QSharedPointer<ZorvanCourse> lesson = m_main;
    Flags &flags = flagsOf(lesson);
    if (now > lesson->endTime) {
        flags.mainNotice = true;
        flags.mainRunning = true;
        m_main.reset();
        emit m_controller->signalHideTips();
        return;
    }
    QString text;
    bool *shown = nullptr;
    if (now < lesson->startTime) {
        const qint64 remaining = lesson->startTime - now;
        // search admits only lessons inside the prepare time, so this applies when the server time
        // or the prepare value has changed since the lesson was picked.
        if (remaining > prepare)
            return;
        text = QStringLiteral("课程将在");
        // Minutes are rounded down: 150000 ms reads as 2 minutes, and exactly 60000 ms still reads
        // as 60 seconds.
        text += remaining > kMinuteMs
            ? QString::number(remaining / kMinuteMs) + QStringLiteral("分钟开始, 请提前进入教室.")
            : QString::number(remaining / 1000) + QStringLiteral("秒开始, 请提前进入教室.");
        shown = &flags.mainNotice;
    } else {
        const qint64 elapsed = now - lesson->startTime;
        text = QStringLiteral("课程已经开始");
        // Here exactly 60000 ms already reads as 1 minute; 59999 ms reads as 59 seconds.
        text += elapsed >= kMinuteMs
            ? QString::number(elapsed / kMinuteMs) + QStringLiteral("分钟, 请进入教室.")
            : QString::number(elapsed / 1000) + QStringLiteral("秒, 请进入教室.");
        // Notice and running have separate flags, so a tip shown before the start is shown once
        // more when the lesson begins.
        shown = &flags.mainRunning;
    }
    text += lessonLines(*lesson);
    // Already shown in this phase, so only the text changes.
    if (*shown) {
        emit m_controller->signalUpdateTips(text);
        return;
    }
    *shown = true;
    emit m_controller->signalShowTips(text, QVariant(lesson->rawJson), false);
    askClassTipsView(*lesson);
}

void CCourseTips::updateSide(Slot slot, qint64 now, qint64 prepare)
{
    // A reference to the member, so that the reset below empties the slot itself.
    QSharedPointer<ZorvanCourse> &held = slot == Slot::Intensive ? m_intensive : m_test;
    const QSharedPointer<ZorvanCourse> lesson = held;
    Flags &flags = flagsOf(lesson);
    const bool intensive = slot == Slot::Intensive;
    if (now > lesson->endTime) {
        // The side flags are separate from the main ones because an intensive lesson can sit in
        // the main slot and in the intensive slot at once.
        flags.sideNotice = true;
        flags.sideRunning = true;
        held.reset();
        if (intensive)
            emit m_controller->signalHideIntensiveTips();
        else
            emit m_controller->signalHideTestTips();
        return;
    }
    QString text;
    bool *shown = nullptr;
    if (now < lesson->startTime) {
        const qint64 remaining = lesson->startTime - now;
        if (remaining > prepare)
            return;
        // With 754000 ms left the text ends in "12:34".
        text = QStringLiteral("距离上课还有 ") + durationText(remaining);
        shown = &flags.sideNotice;
    } else {
        text = QStringLiteral("上课中 ") + durationText(now - lesson->startTime);
        shown = &flags.sideRunning;
    }
    if (*shown) {
        if (intensive)
            emit m_controller->signalUpdateIntensiveTips(text);
        else
            emit m_controller->signalUpdateTestTips(text);
        return;
    }
    *shown = true;
    if (intensive)
        emit m_controller->signalShowIntensiveTips(text, QVariant(lesson->rawJson));
    else
        emit m_controller->signalShowTestTips(text, QVariant(lesson->rawJson));
}

void CCourseTips::reviewTip(qint64 now)
{
    if (m_remembered.courseId.isEmpty())
        return;
    // Copied first, because the member is cleared before the course is judged.
    const ZorvanCourse course = m_remembered;
    // Considered once, whatever the outcome.
    m_remembered = ZorvanCourse();
    // A course left before its end time gets no review tip later either, since it has already been
    // forgotten.
    if ((course.courseType == 0 || course.courseType == 12) && !m_main && now > course.endTime) {
        emit m_controller->signalReviewTips(uint(course.courseType), uint(course.level),
                                            uint(course.realUnit), uint(course.lesson), course.startTime,
                                            course.courseId, course.topic);
    }
}

// The pointer also turns null when the window is destroyed, and that counts as visible.
bool CCourseTips::mainViewVisible() const
{
    // Without a main window nothing hides the lobby.
    return m_mainView.isNull() || m_mainView->isVisible();
}

void CCourseTips::askClassTipsView(const ZorvanCourse &course)
{
    // The lobby window's own view of the tip; a view without it has none.
    if (!m_mainView || m_mainView->metaObject()->indexOfMethod("ShowClassTipsView(QString,bool)") < 0)
        return;
    const QString json = QString::fromUtf8(QJsonDocument(course.rawJson).toJson(QJsonDocument::Compact));
    // The method is found by name at run time and called directly, so it has finished when this
    // returns.
    QMetaObject::invokeMethod(m_mainView.data(), "ShowClassTipsView", Qt::DirectConnection,
                              Q_ARG(QString, json), Q_ARG(bool, false));
}
