/*
 * Checks how themes are loaded from a folder, which one becomes current and how it is switched by
 * name. makeThemes writes theme folders from short specs whose dates are relative to the present,
 * so the cases do not age. A ThemeManager is then built on that folder with a client version, and
 * its list, its current theme and its change signal are compared. Being loaded and being current
 * are separate: a theme outside its dates or above the client version stays in the list. The last
 * case reads the current theme on one thread while another switches it.
 */
#include "ThemeManager/ThemeManager.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>

namespace {
// One day in milliseconds, 86,400,000, the unit of the start and end times.
const qint64 kDay = 24LL * 3600 * 1000;

// "name|startDays|endDays|version" (days from now) makes a theme folder with
// an info.config; "name|-" a folder without one, "name|bad" one that is no
// JSON, "file:name" a plain file.
void makeThemes(const QString &root, const QStringList &specs)
{
    // Taken once, so the themes of one call share the same base time.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QDir().mkpath(root);
    for (const QString &spec : specs) {
        if (spec.startsWith("file:")) {
            // Opening for writing creates an empty file, an entry in the themes folder that is not
            // a folder itself. mid(5) drops the "file:" prefix.
            QFile f(root + "/" + spec.mid(5));
            QVERIFY(f.open(QIODevice::WriteOnly));
            continue;
        }
        // "b|-1|1|3.0" splits into name, start, end and version. A trailing bar gives an empty
        // version, which means no requirement.
        const QStringList p = spec.split('|');
        const QString dir = root + "/" + p.at(0);
        QVERIFY(QDir().mkpath(dir));
        // Compares the whole part, so an offset such as "-1" is not taken for the bare dash.
        if (p.at(1) == "-")
            continue;
        QFile f(dir + "/info.config");
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (p.at(1) == "bad") {
            f.write("not json");
            continue;
        }
        // Read as a double, so a spec may give part of a day. With -1 and 1 the theme began 24
        // hours ago and ends in 24 hours.
        const qint64 start = now + qint64(p.at(1).toDouble() * kDay);
        const qint64 end = now + qint64(p.at(2).toDouble() * kDay);
        f.write(QString(R"({"start_time": %1, "end_time": %2, "effect_version": "%3", "md5": "abc"})")
                    .arg(start)
                    .arg(end)
                    .arg(p.value(3))
                    .toUtf8());
    }
}
} // namespace

class TestThemeManager : public QObject
{
    Q_OBJECT
private slots:
    void versionRule_data();
    void versionRule();
    void currentTheme_data();
    void currentTheme();
    void noThemesFolder();
    void switchByName();
    void readFromAnotherThread();
};

void TestThemeManager::versionRule_data()
{
    QTest::addColumn<QString>("client");
    QTest::addColumn<QString>("required");
    QTest::addColumn<bool>("meets");
    QTest::newRow("no requirement") << "0.0.0.0"
                                    << "" << true;
    QTest::newRow("equal") << "1.5.0"
                           << "1.5.0" << true;
    QTest::newRow("higher major, lower minor") << "2.0.1"
                                               << "1.5.0" << true;
    QTest::newRow("lower minor") << "1.4.9.9"
                                 << "1.5" << false;
    QTest::newRow("longer client") << "1.5.0.3"
                                   << "1.5" << true;
    QTest::newRow("missing part is 0") << "1.5"
                                       << "1.5.0.1" << false;
    QTest::newRow("missing zeros") << "1.5"
                                   << "1.5.0.0" << true;
    QTest::newRow("multi-digit parts") << "1.10.0"
                                       << "1.9.9" << true;
    QTest::newRow("lower patch") << "2.3.1"
                                 << "2.3.2" << false;
}

void TestThemeManager::versionRule()
{
    QFETCH(QString, client);
    QFETCH(QString, required);
    QFETCH(bool, meets);
    QCOMPARE(ThemeManager::versionMeets(client, required), meets);
}

void TestThemeManager::currentTheme_data()
{
    QTest::addColumn<QStringList>("themes");
    QTest::addColumn<QString>("clientVersion");
    QTest::addColumn<QStringList>("loaded");
    QTest::addColumn<QString>("current");
    QTest::newRow("in window") << QStringList { "spring|-1|1|" } << "1.0.0" << QStringList { "spring" }
                               << "spring";
    QTest::newRow("ended") << QStringList { "old|-3|-1|" } << "1.0.0" << QStringList { "old" } << "";
    QTest::newRow("starts tomorrow") << QStringList { "next|1|3|" } << "1.0.0" << QStringList { "next" }
                                     << "";
    // Themes are put in name order, and the last one that fits its dates and version is chosen, so
    // winter beats autumn though it was written first.
    QTest::newRow("last qualifying wins") << QStringList { "winter|-1|1|", "autumn|-1|1|" } << "1.0.0"
                                          << QStringList { "autumn", "winter" } << "winter";
    // Ordering by character code would put "Beta" before "alpha" and make alpha current.
    QTest::newRow("name order ignores case") << QStringList { "Beta|-1|1|", "alpha|-1|1|" } << "1.0.0"
                                             << QStringList { "alpha", "Beta" } << "Beta";
    // b comes last but needs 3.0 while the client is 2.9.9, so the choice falls back to a; b is
    // still listed as loaded.
    QTest::newRow("version too low") << QStringList { "a|-1|1|", "b|-1|1|3.0" } << "2.9.9"
                                     << QStringList { "a", "b" } << "a";
    QTest::newRow("newer major meets older minor")
        << QStringList { "a|-1|1|1.5.0" } << "2.0.1" << QStringList { "a" } << "a";
    QTest::newRow("short requirement")
        << QStringList { "a|-1|1|1.5" } << "1.5.0.3" << QStringList { "a" } << "a";
    QTest::newRow("broken folders skipped")
        << QStringList { "empty|-", "garbage|bad", "file:zzz", "ok|-1|1|" } << "1.0.0" << QStringList { "ok" }
        << "ok";
}

void TestThemeManager::currentTheme()
{
    QFETCH(QStringList, themes);
    QFETCH(QString, clientVersion);
    QFETCH(QStringList, loaded);
    QFETCH(QString, current);
    QTemporaryDir dir;
    makeThemes(dir.filePath("Res"), themes);
    ThemeManager manager(dir.filePath("Res"), clientVersion);
    QStringList names;
    for (const auto &theme : manager.themes())
        names << theme->name;
    QCOMPARE(names, loaded);
    const auto theme = manager.currentTheme();
    // No current theme is a null pointer, written as an empty name in the data rows.
    QCOMPARE(theme ? theme->name : QString(), current);
    if (theme)
        QCOMPARE(theme->md5, QString("abc"));
}

void TestThemeManager::noThemesFolder()
{
    QTemporaryDir dir;
    // "Res" is not created here: a missing folder must give an empty list and a null current
    // theme.
    ThemeManager manager(dir.filePath("Res"), "1.0.0");
    QVERIFY(manager.themes().isEmpty());
    QVERIFY(!manager.currentTheme());
}

void TestThemeManager::switchByName()
{
    QTemporaryDir dir;
    // Winter starts in five days, so the manager begins with autumn and winter can become current
    // by name alone.
    makeThemes(dir.filePath("Res"), { "autumn|-1|1|", "winter|5|9|" });
    ThemeManager manager(dir.filePath("Res"), "1.0.0");
    QSignalSpy spy(&manager, &ThemeManager::signalThemeChanged);
    QCOMPARE(manager.currentTheme()->name, QString("autumn"));

    QVERIFY(manager.setCurrentTheme("winter")); // any loaded theme, whatever its dates
    QCOMPARE(manager.currentTheme()->name, QString("winter"));
    QCOMPARE(spy.count(), 1);
    QVERIFY(manager.setCurrentTheme("winter"));
    QCOMPARE(spy.count(), 1); // no change, no signal
    // An unknown name still returns true and clears the current theme, so the result does not tell
    // whether the name was found. Going from winter to none is a change and raises the count to 2;
    // the next unknown name changes nothing.
    QVERIFY(manager.setCurrentTheme("Winter")); // names are case-sensitive
    QVERIFY(!manager.currentTheme());
    QCOMPARE(spy.count(), 2);
    QVERIFY(manager.setCurrentTheme("nothing"));
    QCOMPARE(spy.count(), 2);
}

void TestThemeManager::readFromAnotherThread()
{
    QTemporaryDir dir;
    makeThemes(dir.filePath("Res"), { "autumn|-1|1|", "winter|-1|1|" });
    ThemeManager manager(dir.filePath("Res"), "1.0.0");
    std::atomic<bool> stop { false };
    std::atomic<int> bad { 0 };
    // The reader works on its own copy of the pointer and checks it for null, because the other
    // thread clears the theme in one step out of three. Wrong names are counted and judged after
    // the thread has ended.
    QThread *reader = QThread::create([&] {
        while (!stop) {
            const auto theme = manager.currentTheme();
            if (theme && theme->name != "autumn" && theme->name != "winter")
                ++bad;
        }
    });
    reader->start();
    for (int i = 0; i < 20000; ++i)
        manager.setCurrentTheme(i % 3 == 0 ? "autumn" : i % 3 == 1 ? "winter" : "");
    stop = true;
    // The thread must have finished before it is deleted, since destroying a running QThread is a
    // fatal error.
    QVERIFY(reader->wait(10000));
    delete reader;
    QCOMPARE(bad.load(), 0);
}

QTEST_GUILESS_MAIN(TestThemeManager)
#include "tst_thememanager.moc"
