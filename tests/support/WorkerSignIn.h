#pragma once

// Starts a worker as the student client and signs the demo student in with
// the password, as the lobby does, waiting for the answer on this thread.
#include "server/AsyncTask.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTest>

// The sign-in code (0: signed in), or -1 when no single answer came in time.
// info, when given, receives the answer's user information.
inline int signInWorker(AsyncTask *worker, const QString &userAgent, QString *info = nullptr,
                        int timeoutMs = 30000)
{
    // The answers come queued to this thread, as they do to the door keeper;
    // the receiver's end drops the connection.
    QObject receiver;
    QList<int> codes;
    QString userInfo;
    QObject::connect(
        worker, &AsyncTask::responseLogIn, &receiver,
        [&codes, &userInfo](int code, QString, int, QString, QString answer) {
            codes << code;
            userInfo = answer;
        },
        Qt::QueuedConnection);
    QMetaObject::invokeMethod(worker, "InitTask", Qt::QueuedConnection, Q_ARG(UserType, UserType_Student),
                              Q_ARG(QString, userAgent), Q_ARG(QString, "{\"device\":\"test\"}"));
    QMetaObject::invokeMethod(worker, "LogIn", Qt::QueuedConnection, Q_ARG(QString, "13800000001"),
                              Q_ARG(QString, "demo1234"), Q_ARG(QString, "86"), Q_ARG(QString, "中国"),
                              Q_ARG(LoginWay, LoginWay_Password));
    if (!QTest::qWaitFor([&codes] { return !codes.isEmpty(); }, timeoutMs) || codes.size() != 1)
        return -1;
    if (info)
        *info = userInfo;
    return codes.first();
}
