#pragma once

// What the class window suites of the class state, the layout and the relays
// share: the school server with a signed-in worker that the class window
// finds through the door keeper, our courseware page in the demo course's
// folder, the client's log, and scripts run in the page. The suite runs from
// a temporary copy of its program (settings and config/interface.ini of its
// own) in one process with the real browser engine.
#include "ClassPageScript.h"
#include "ClassTestMain.h"
#include "ClassWindow/CCourvaleClassWindow.h"
#include "ClassWindow/ClassroomDoorKeeper.h"
#include "DownloadManager/CoursewarePackage.h"
#include "ProgramCopy.h"
#include "QCefView.h"
#include "SchoolServer.h"
#include "TestApp.h"
#include "TovrelQmlResources.h"
#include "WorkerSignIn.h"
#include "XLogFiles.h"
#include "kxHttps.h"
#include "server/AsyncTask.h"
#include "services/ZorvanDataCenter.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class ClassFixture
{
public:
    static constexpr int kLoad = 30000; // the first start of the engine takes a moment

    SchoolServer server;
    std::unique_ptr<AsyncTask> worker;
    QTemporaryDir logs;
    QString log; // what the client logged since the last clearLog

    static QSharedPointer<ZorvanCourse> course(const QString &id = QStringLiteral("cls-1001"))
    {
        auto c = QSharedPointer<ZorvanCourse>::create();
        c->courseType = 1;
        c->level = 1;
        c->realUnit = 2;
        c->unit = 2;
        c->lesson = 3;
        c->courseId = id;
        c->topic = QStringLiteral("Colours");
        c->startTime = 1798000000000;
        return c;
    }

    // A teacher or student of a class state as the server sends it, online
    // with sound and picture, the pen off, at that place with those trophies.
    static QJsonObject participant(const char *idKey, const char *nameKey, int uid, const QString &name,
                                   int index, const QRect &pos, int trophy)
    {
        auto on = [](bool b) { return QJsonObject { { "value", b } }; };
        return QJsonObject {
            { idKey, uid },
            { nameKey, name },
            { "index", index },
            { "online", true },
            { "audioEnable", on(true) },
            { "videoEnable", on(true) },
            { "penEnable", on(false) },
            { "trophy", QJsonObject { { "value", trophy } } },
            { "videoPos",
              QJsonObject { { "value",
                              QJsonObject { { "x", pos.x() },
                                            { "y", pos.y() },
                                            { "width", pos.width() },
                                            { "height", pos.height() } } } } },
        };
    }

    // Before any class window: the window connects to the worker it finds.
    bool start(const QByteArray &extraIni = QByteArray())
    {
        if (!server.start(false))
            return false;
        const QByteArray ini = "[region]\ndomain=" + server.url().toUtf8()
            + "\n[analytics]\nsendInterval=100\n[classroom]\nmuteGuideInterval=300\n" + extraIni;
        QFile f(ProgramCopy::folder() + "/config/interface.ini");
        QDir().mkpath(QFileInfo(f).absolutePath());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(ini) != ini.size())
            return false;
        f.close();
        xlog::appenderOpen(logs.path().toStdString(), "class", std::string());
        xlog::setLevel(0);
        initTovrelQmlResources();
        testApp()->center = QSharedPointer<ZorvanDataCenter>::create(1);
        std::string hostData;
        if (kxHttp::InitInterface("tst_class/1.0", "device", std::string(), UserType_Student, hostData,
                                  nullptr)
            != 0)
            return false;

        worker.reset(new AsyncTask);
        AsyncTask *t = worker.get();
        if (signInWorker(t, "tst_class/1.0") != 0)
            return false;
        ClassroomDoorKeeper::GetInstance()->setWorker(t);

        // The lesson as the door keeper leaves it.
        const QString folder = CoursewareFolderPath(*course());
        const QString sources = QStringLiteral(PACKAGE_SOURCES);
        // The page of the code package, without InitClass: these suites drive
        // the RTC relays themselves, with no channel joined.
        QFile html(sources + "/code/demo.html");
        if (!html.open(QIODevice::ReadOnly))
            return false;
        QByteArray page = html.readAll();
        page.replace("<script src=\"demo.js\"></script>",
                     "<script>window.lessonOptions = { skipInitClass: true };</script>\n"
                     "<script src=\"demo.js\"></script>");
        QDir().mkpath(folder);
        QFile out(folder + "/demo.html");
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(page) != page.size())
            return false;
        out.close();
        return copy(sources + "/code/demo.js", folder + "/demo.js")
            && copy(sources + "/lesson-1_1_2_3/courseware/lesson.json", folder + "/courseware/lesson.json");
    }

    void stop()
    {
        ClassroomDoorKeeper::GetInstance()->setWorker(nullptr);
        worker.reset();
    }

    void takeLog()
    {
        log += XLogFiles::closeAndTake(logs.path()).join('\n');
        xlog::appenderOpen(logs.path().toStdString(), "class", std::string());
    }
    void clearLog()
    {
        takeLog();
        log.clear();
    }
    int logCount(const QString &text)
    {
        takeLog();
        return log.count(text);
    }

    // Runs script in the window's page and waits for its result.
    static QVariant js(CCourvaleClassWindow &window, const QString &script)
    {
        return PageScript::js(window, script);
    }
    static QStringList eventNames(CCourvaleClassWindow &window) { return PageScript::eventNames(window); }
    static int eventCount(CCourvaleClassWindow &window, const QString &name)
    {
        return eventNames(window).count(name);
    }
    // The detail of the last event of that name, as the page holds it
    // ("value" parsed), in compact JSON; empty when there is none.
    static QString lastDetail(CCourvaleClassWindow &window, const QString &name)
    {
        return js(window,
                  QStringLiteral(
                      "(function () { var l = lesson.events.filter(function (e) { return e.name "
                      "=== '%1'; }); return l.length ? JSON.stringify(l[l.length - 1].detail) : ''; "
                      "})()")
                      .arg(name))
            .toString();
    }
    // Calls a page method from the page, as the lesson does.
    static void call(CCourvaleClassWindow &window, const QString &argumentsJs)
    {
        js(window, QStringLiteral("lesson.call(%1); true").arg(argumentsJs));
    }
    static QString jsText(const QString &text)
    {
        return QString::fromUtf8(QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact))
            .mid(1)
            .chopped(1);
    }

    // A class of the course handed over, the page's own start order run
    // (client and class information, the class state with the seed's teacher
    // 3001 and classmates 20001 and 20002), so that no answer of it arrives
    // during a case. The page does not initialise the class: no channel.
    static bool join(CCourvaleClassWindow &window, const QSharedPointer<ZorvanCourse> &c = course())
    {
        window.DoorKeerperJoinClass(c);
        if (!window.cefWindow())
            return false;
        return QTest::qWaitFor(
            [&] {
                return js(window,
                          "!!(window.lesson && lesson.events.some(function (e) { return e.name === "
                          "'GetClassState'; }))")
                    .toBool();
            },
            kLoad);
    }

private:
    static bool copy(const QString &from, const QString &to)
    {
        QDir().mkpath(QFileInfo(to).absolutePath());
        QFile::remove(to);
        return QFile::copy(from, to);
    }
};
