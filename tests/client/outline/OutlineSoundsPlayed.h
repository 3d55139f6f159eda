#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtTest>

#include <functional>

// The local files a sound queue of the outline (OutlineSoundQueue: the
// result box's, the trophy's) plays, each one seen playing, until done()
// holds or the time is over. GUI thread.
inline QStringList outlineSoundsPlayed(QObject *queue, const std::function<bool()> &done, int timeoutMs)
{
    QStringList played;
    (void)QTest::qWaitFor(
        [&] {
            const QString file = queue ? queue->property("source").toUrl().toLocalFile() : QString();
            if (queue && queue->property("playbackState").toInt() == 1 /* playing */ && !file.isEmpty()
                && (played.isEmpty() || played.last() != file))
                played << file;
            return done();
        },
        timeoutMs);
    return played;
}
