#pragma once

// The main of a suite that runs class windows with the real browser engine:
// in a temporary copy of the program (settings and config of its own), the
// engine set up before the application, the application named as the client.
#include "ProgramCopy.h"
#include "QCefView.h"
#include "TestApp.h"

#include <QCoreApplication>
#include <QtTest>

#define CLASS_FIXTURE_MAIN(TestClass)                                                                        \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        if (int rc; ProgramCopy::relaunch(argc, argv, &rc))                                                  \
            return rc;                                                                                       \
        QCefView::initializeBeforeApplication();                                                             \
        TestApp app(argc, argv);                                                                             \
        QCoreApplication::setApplicationName(QStringLiteral("TovrelStudent"));                               \
        TestClass test;                                                                                      \
        const int result = QTest::qExec(&test, argc, argv);                                                  \
        /* The browser views a window let go in cleanupTestCase go with a deferred delete. */                \
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);                                 \
        return result;                                                                                       \
    }
