#pragma once

#include "services/ZorvanCourse.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QTimer>

class CClassManager;
class QQuickView;
class ZorvanClassSchedule;
class ZorvanStudentClassSchedule;

// Watches the schedule once a second and tells the lobby, through the
// controller's tip signals, when a class is about to start or runs: the main
// tip, the intensive tip, the test tip and, once after a class, the review
// tip.
//
// The schedule's course records are read-only snapshots, so the four tip
// flags of each record (main notice and running shown, side notice and
// running shown) are kept here, per record of the current schedule; a new
// schedule starts them afresh.
//
// GUI thread only: the timer, the passes and every signal.
class CCourseTips : public QObject
{
    Q_OBJECT
public:
    CCourseTips(CClassManager *controller, QQuickView *mainView);
    ~CCourseTips() override;

    // Starts the 1000 ms timer and runs one pass at once.
    void start();
    // Stops the timer, empties the filled slots (main, intensive, test, each
    // with its hide signal) and forgets the remembered course.
    void stop();
    // The course just attended, for the review tip (an empty record: none).
    void rememberCourse(const ZorvanCourse &course);
    bool isRunning() const { return m_timer.isActive(); }

    // "mm:ss" up to an hour, "hh:mm:ss" beyond; whole seconds, truncated.
    static QString durationText(qint64 ms);

public slots:
    void onTimeout();

private:
    struct Flags
    {
        bool mainNotice = false;
        bool mainRunning = false;
        bool sideNotice = false;
        bool sideRunning = false;
    };
    enum class Slot { Main, Intensive, Test };

    Flags &flagsOf(const QSharedPointer<ZorvanCourse> &course);
    void followSchedule(const QSharedPointer<ZorvanClassSchedule> &schedule);
    bool isCandidate(const QSharedPointer<ZorvanCourse> &course, qint64 now, qint64 prepare);
    QSharedPointer<ZorvanCourse> search(Slot slot, const ZorvanStudentClassSchedule &schedule, qint64 now,
                                        qint64 prepare);
    void updateMain(qint64 now, qint64 prepare);
    void updateSide(Slot slot, qint64 now, qint64 prepare);
    void reviewTip(qint64 now);
    bool mainViewVisible() const;
    void askClassTipsView(const ZorvanCourse &course);

    CClassManager *m_controller = nullptr;
    QPointer<QQuickView> m_mainView;
    QTimer m_timer;
    QSharedPointer<ZorvanCourse> m_main;
    QSharedPointer<ZorvanCourse> m_intensive;
    QSharedPointer<ZorvanCourse> m_test;
    ZorvanCourse m_remembered;
    // The schedule the flags belong to; holding it keeps its records (the
    // keys of m_flags) alive.
    QSharedPointer<ZorvanClassSchedule> m_flagSchedule;
    QHash<const ZorvanCourse *, Flags> m_flags;
};
