#pragma once

#include <QMutex>
#include <QString>

// The last failed step of the client as a short text ("0" for none, "2_28",
// "3_-5001", "11000_<reason>"), read by the code that records an operation's
// outcome for analytics. Written from the server-call worker's thread and the
// GUI thread, taken on the GUI thread: every access holds the mutex.
class LastErrorTag
{
public:
    static LastErrorTag &instance();

    void set(const QString &tag);
    // The stored tag; "0" is stored in its place.
    QString take();

    static QString step2(int code) { return QStringLiteral("2_") + QString::number(code); }
    static QString step3(int code) { return QStringLiteral("3_") + QString::number(code); }

private:
    LastErrorTag() = default;

    QMutex m_mutex;
    QString m_tag = QStringLiteral("0");
};
