#pragma once

// What the classroom service suites share: the client's log read back, the
// demo lesson in its course folder (our courseware page, without its own Log
// and InitClass calls so that a test makes them), a class window joined to
// it in the real browser engine, and the page's events read back from the
// page.
#include "ClassPageScript.h"
#include "ClassWindow/CCourvaleClassWindow.h"
#include "DownloadManager/CoursewarePackage.h"
#include "QCefView.h"
#include "XLogFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSharedPointer>
#include <QTemporaryDir>
#include <QtTest>

namespace ClassPage {

constexpr int kLoadMs = 30000; // the engine's first start takes a moment

inline bool writeFile(const QString &path, const QByteArray &body)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(body) == body.size();
}

using PageScript::demoCourse;

inline QString &sourcesFolder()
{
    static QString folder;
    return folder;
}

// The code package's page and script in the course's folder.
inline bool preparePage(const QString &packageSources, const ZorvanCourse &course = *demoCourse())
{
    sourcesFolder() = packageSources;
    const QString folder = CoursewareFolderPath(course);
    QFile html(packageSources + QStringLiteral("/code/demo.html"));
    QFile script(packageSources + QStringLiteral("/code/demo.js"));
    if (!html.open(QIODevice::ReadOnly) || !script.open(QIODevice::ReadOnly))
        return false;
    QByteArray page = html.readAll();
    page.replace("<script src=\"demo.js\"></script>",
                 "<script>window.lessonOptions = { skipLog: true, skipInitClass: true };</script>\n"
                 "<script src=\"demo.js\"></script>");
    return writeFile(folder + QStringLiteral("/demo.html"), page)
        && writeFile(folder + QStringLiteral("/demo.js"), script.readAll());
}

using PageScript::js;

// The details ({"success", "value" parsed, ...}) of the page's events of
// that name, in arrival order.
inline QVariantList events(CCourvaleClassWindow &window, const QString &name)
{
    return js(window,
              QStringLiteral("window.lesson ? lesson.events.filter(function (e) { return e.name === '%1'; })"
                             ".map(function (e) { return e.detail; }) : []")
                  .arg(name))
        .toList();
}

inline int eventCount(CCourvaleClassWindow &window, const QString &name)
{
    return events(window, name).size();
}

// Calls a page method from the page; args is the JavaScript argument list.
inline void call(CCourvaleClassWindow &window, const QString &method, const QString &args = QString())
{
    js(window,
       QStringLiteral("lesson.call('%1'%2); true").arg(method, args.isEmpty() ? QString() : ", " + args));
}

// A class of the demo course handed over, the page up and answered.
inline bool join(CCourvaleClassWindow &window, EnterClassMode mode = EnterClassMode_Normal,
                 QSharedPointer<ZorvanCourse> course = demoCourse())
{
    if (!QFileInfo::exists(CoursewareFolderPath(*course) + QStringLiteral("/demo.html"))
        && !preparePage(sourcesFolder(), *course))
        return false;
    window.DoorKeerperJoinClass(course, mode);
    if (!window.cefWindow())
        return false;
    return QTest::qWaitFor(
        [&] { return js(window, QStringLiteral("!!(window.lesson && lesson.events.length > 0)")).toBool(); },
        kLoadMs);
}

} // namespace ClassPage
