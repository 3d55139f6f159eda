#pragma once

#include <QString>
#include <QStringList>

// The log service of a run: opens the logging kit with the [log] settings of
// config/interface.ini and the run's identity in the file names, closes it,
// and hands the finished logs to the report sender program faultcourier.
// Owned by the application base (CorvaleAppBase::logWarpper()).
//
// Threads: the GUI thread, except an upload from the crash callback, which
// runs on the thread that reports the crash.
class CLogWarpper
{
public:
    // 0 "Teacher", 1 "Student", 2 "Support", 3 "Record".
    explicit CLogWarpper(int role);

    // Any other value leaves the role text unchanged.
    void setRole(int role);
    QString role() const { return m_role; }
    // The device id, set when the log starts; empty before.
    QString xInfo() const { return m_xInfo; }

    // The signed-in user's id text of the run ("unlogined" before the first
    // sign-in), written to the log when it changes.
    void setUserId(const QString &userId);
    QString userId() const { return m_userId; }

    void startLog();
    void stopLog();
    // Makes the crash handler's report-sender command from the data center's
    // host data (none without an API host). startLog calls it; so does
    // whoever stores new host data in the data center.
    void prepareCrashCourier() const;
    // Stops the log and, when the start-up answer gave an API host, starts
    // faultcourier beside the program with the run's details.
    void uploadLogs();

    // <application directory>/logs
    static QString logDirectory();
    // "<start time>__<role>"
    QString logPrefix() const;
    // "<device id>_<start time>_<role>"; the device id in the URL-safe
    // Base64 alphabet, since the sender makes a file name of it.
    QString runName() const;
    // The sender's arguments, one element per argument, in their order.
    QStringList courierArguments(const QString &host, const QString &dnsServers) const;

private:
    QString m_role;
    QString m_xInfo;
    QString m_userId = QStringLiteral("unlogined");
};
