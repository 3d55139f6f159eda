#pragma once

// The main of a suite that runs class windows with the real browser engine:
// in a temporary copy of the program (settings and config of its own), the
// engine set up before the application, the application named as the client.
#include "ProgramCopy.h"
#include "QCefView.h"
#include "TestApp.h"

#include <QCoreApplication>
#include <QtTest>

// Runs the suite, then deletes the browser views that a window let go in
// cleanupTestCase (they go with a deferred delete), so that they do not
// outlive the application.
inline int execClassSuite(QObject *test, int argc, char **argv)
{
    const int result = QTest::qExec(test, argc, argv);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}

#define CLASS_FIXTURE_MAIN(TestClass)                                                                        \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        if (int rc; ProgramCopy::relaunch(argc, argv, &rc))                                                  \
            return rc;                                                                                       \
        QCefView::initializeBeforeApplication();                                                             \
        TestApp app(argc, argv);                                                                             \
        QCoreApplication::setApplicationName(QStringLiteral("TovrelStudent"));                               \
        TestClass test;                                                                                      \
        return execClassSuite(&test, argc, argv);                                                            \
    }
