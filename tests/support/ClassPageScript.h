#pragma once

// Reading the class window's page from a test: a script run in the page with
// its result waited for, and the events the page has received so far.
#include "ClassWindow/CCourvaleClassWindow.h"
#include "QCefView.h"
#include "services/ZorvanCourse.h"

#include <QPair>
#include <QSharedPointer>
#include <QStringList>
#include <QTest>
#include <QVariant>

namespace PageScript {

// The course of the demo lesson (level 1, unit 2, lesson 3).
inline QSharedPointer<ZorvanCourse> demoCourse()
{
    auto course = QSharedPointer<ZorvanCourse>::create();
    course->courseType = 1;
    course->level = 1;
    course->realUnit = 2;
    course->unit = 2;
    course->lesson = 3;
    course->courseId = QStringLiteral("cls-1001");
    course->topic = QStringLiteral("Colours");
    return course;
}

// Runs script in the window's page and waits for its result; none when the
// window has no page.
inline QVariant js(CCourvaleClassWindow &window, const QString &script)
{
    if (!window.cefWindow())
        return QVariant();
    // Shared: a result after the wait must not write into this frame.
    auto result = QSharedPointer<QPair<bool, QVariant>>::create(false, QVariant());
    window.cefWindow()->runJavaScript(script, [result](const QVariant &value) {
        result->second = value;
        result->first = true;
    });
    if (!QTest::qWaitFor([&] { return result->first; }, 10000))
        qWarning("the script gave no result: %s", qPrintable(script));
    return result->second;
}

// The names of the page's events (lesson.events), in arrival order; none
// before the lesson runs.
inline QStringList eventNames(CCourvaleClassWindow &window)
{
    return js(window, "window.lesson ? lesson.events.map(function (e) { return e.name; }) : []")
        .toStringList();
}

// The lesson runs and has had its first event.
inline bool pageReady(CCourvaleClassWindow &window)
{
    return js(window, "!!(window.lesson && lesson.events.length > 0)").toBool();
}

} // namespace PageScript
