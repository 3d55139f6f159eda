#pragma once

#include <QApplication>
#include <QSharedPointer>
#include <QString>

#include <atomic>

class CGlobalLanguage;
class CLogWarpper;
class ThemeManager;
class ZorvanDataCenter;

// The application base of every client program of the product family: the
// run's start time, the language table, the theme manager and the log
// service, plus the program-specific parts that shared code reaches through
// three virtual operations. Shared code finds it as CorvaleAppBase::instance().
//
// Threads: lives on the GUI thread; the accessors only read members set in
// the constructor (and the atomic update-tip time), so any thread may call
// them. Its destruction stops the analytics pipeline (KXActionRecordManager::stop) first.
class CorvaleAppBase : public QApplication
{
    Q_OBJECT
public:
    CorvaleAppBase(int &argc, char **argv);
    ~CorvaleAppBase() override;

    // The running application base, or null when the application object is
    // not one.
    static CorvaleAppBase *instance();

    // Local time at construction, "yyyy_MM_dd_hh_mm_ss_zzz".
    QString startTime() const;
    // Not owned by the caller.
    CGlobalLanguage *globalLanguage() const;
    QSharedPointer<ThemeManager> themeManager() const;
    QSharedPointer<CLogWarpper> logWarpper() const;

    // Starts the upload of this run's logs. Base: nothing.
    virtual void runLogUpload();
    // Records a crash for analytics: at the start after it, from the note
    // the crash left, with the user who was signed in then. Base: nothing.
    virtual void recordCrash(QString reportName, QString appName, QString userId);
    // The program's data center. Base: null.
    virtual QSharedPointer<ZorvanDataCenter> dataCenter();

    // Seconds since the epoch of the update manager's last stored version
    // check; 0 until the first store. Set on the GUI thread, read by the
    // server-call worker's course-list work on its thread. 64 bits, so that
    // the value stays right after 2038.
    qint64 lastUpdateTipTime() const { return m_lastUpdateTipTime.load(); }
    void setLastUpdateTipTime(qint64 seconds) { m_lastUpdateTipTime.store(seconds); }

private:
    QString m_startTime;
    CGlobalLanguage *m_globalLanguage = nullptr;
    QSharedPointer<ThemeManager> m_themeManager;
    QSharedPointer<CLogWarpper> m_logWarpper;
    std::atomic<qint64> m_lastUpdateTipTime { 0 };
};
