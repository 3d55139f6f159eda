#pragma once

#include <QObject>
#include <QQuickItem>
#include <QStringList>
#include <QUrl>
#include <QtTest>

#include <functional>

// The sounds a sound queue of the outline (OutlineSoundQueue: the result
// box's, the trophy's, the choice's answer) plays, each one seen playing,
// until done() holds or the time is over: local files as paths, others as
// their addresses. GUI thread.
inline QStringList outlineSoundsPlayed(QObject *queue, const std::function<bool()> &done, int timeoutMs)
{
    QStringList played;
    (void)QTest::qWaitFor(
        [&] {
            const QUrl url = queue ? queue->property("source").toUrl() : QUrl();
            const QString file = url.isLocalFile() ? url.toLocalFile() : url.toString();
            if (queue && queue->property("playbackState").toInt() == 1 /* playing */ && !file.isEmpty()
                && (played.isEmpty() || played.last() != file))
                played << file;
            return done();
        },
        timeoutMs);
    return played;
}

// The outline's audio loading overlay (on the outline root) is down: while
// a player of the outline loads, it takes every click. False after the time.
inline bool outlineAudioLoaded(QQuickItem *outlineRoot, int timeoutMs = 10000)
{
    return QTest::qWaitFor(
        [outlineRoot] {
            if (!outlineRoot)
                return false;
            for (QQuickItem *child : outlineRoot->childItems()) {
                if (QString(child->metaObject()->className()).startsWith("CvUnLockMediaPlayerLoading"))
                    return !child->isVisible();
            }
            return false;
        },
        timeoutMs);
}
