// The screen facts of analytics events: read on the GUI thread, handed to
// events built on any thread. A plain GUI application without the
// application base, so that the test decides when the facts are read.
#include "TestEnv.h"

#include "services/analytics/KXActionRecordCommonData.h"
#include "services/analytics/KXActionRecordStartApp.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

#include <thread>
#include <vector>

namespace {
// The resolutions that events built on `threads` recorder threads carry.
QStringList resolutionsOnThreads(int threads)
{
    std::vector<QString> seen(threads);
    std::vector<std::thread> recorders;
    for (int i = 0; i < threads; ++i) {
        recorders.emplace_back([&seen, i] {
            KXActionRecordStartApp event;
            seen[i] = event.commonData->resolution;
        });
    }
    for (std::thread &t : recorders)
        t.join();
    return QStringList(seen.begin(), seen.end());
}
} // namespace

class TestAnalyticsScreen : public QObject
{
    Q_OBJECT
private slots:
    void screenFactsComeFromTheGuiThread();
};

void TestAnalyticsScreen::screenFactsComeFromTheGuiThread()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QString size = QString("%1x%2").arg(screen.width()).arg(screen.height());
    QVERIFY(screen.width() > 0);

    // Before the GUI thread read them, recorder threads do not reach the
    // screen: their events carry no resolution. (One thread first: the
    // client version's first read takes a QMutex, which the thread sanitizer
    // cannot see inside Debian's Qt.)
    QCOMPARE(resolutionsOnThreads(1), QStringList({ "" }));
    // Only the GUI thread reads them.
    std::thread([] { KXActionRecordCommonData::readScreenFacts(); }).join();
    QCOMPARE(resolutionsOnThreads(1), QStringList({ "" }));

    KXActionRecordCommonData::readScreenFacts();
    QCOMPARE(resolutionsOnThreads(4), QStringList({ size, size, size, size }));
    KXActionRecordStartApp onGuiThread;
    QCOMPARE(onGuiThread.commonData->resolution, size);
}

int main(int argc, char **argv)
{
    TestEnv::prepareProcess();
    // A screen without a display server; and Qt's own event dispatcher, whose
    // wake-ups the thread sanitizer sees (as in the queue suite).
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_NO_GLIB", "1");
    QGuiApplication app(argc, argv);
    TestAnalyticsScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_analytics_screen.moc"
