#pragma once

// What the suites of class windows without a browser engine or a server
// share: the setting-up before the first window (a region on loopback in the
// program copy's config/interface.ini, the QML resources, the Chinese texts,
// a data center) and the main (in a temporary copy of the program, the
// application named as the client).
#include "ProgramCopy.h"
#include "TestApp.h"
#include "TovrelQmlResources.h"
#include "common/CGlobalLanguage.h"
#include "services/ZorvanDataCenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSharedPointer>
#include <QtTest>

namespace ClassWindowSuite {

// False when the config file cannot be written or the texts not installed.
inline bool prepare()
{
    // Nothing here talks to a server; a region on loopback all the same.
    QFile ini(ProgramCopy::folder() + QStringLiteral("/config/interface.ini"));
    if (!QDir().mkpath(QFileInfo(ini).absolutePath())
        || !ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray text = "[region]\ndomain=http://127.0.0.1:9\n";
    if (ini.write(text) != text.size())
        return false;
    ini.close();
    initTovrelQmlResources();
    if (!CGlobalLanguage::installTranslation(1))
        return false;
    testApp()->center = QSharedPointer<ZorvanDataCenter>::create(1);
    return true;
}

} // namespace ClassWindowSuite

#define CLASS_WINDOW_SUITE_MAIN(TestClass)                                                                   \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        if (int rc; ProgramCopy::relaunch(argc, argv, &rc))                                                  \
            return rc;                                                                                       \
        TestApp app(argc, argv);                                                                             \
        QCoreApplication::setApplicationName(QStringLiteral("TovrelStudent"));                               \
        TestClass test;                                                                                      \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
