// The Flash item on the Linux layer (no control) and on a test host that
// stands in for an installed control.
#include "FlashHost.h"
#include "VdFlashPlayer.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Drives the Flash item through a fake host and control and checks the calls that arrive there. A
// test puts a TestHost on its stack, installs it with FlashHost::setInstance and sets a source on
// a Player; the host then hands out a TestControl that writes into the host's Calls record. The
// test compares that record with the expected order and calls ready() by hand in place of a movie
// that finishes loading. The record belongs to the host, so it outlives a control that goes away
// on stop().
struct Calls
{
    QStringList log;
    int created = 0;
    QSize size;
    bool parked = false;
    // Not zero by default, because an item whose movie has no frames paints nothing.
    int frames = 10;
};

class TestControl : public FlashControl
{
public:
    explicit TestControl(Calls *calls)
        : m_calls(calls)
    {
    }
    // The comma expression logs the call and then yields true, so loading succeeds in every test
    // here.
    bool load() override { return m_calls->log << "load", true; }
    void loadMovie(int layer, const QString &file) override
    {
        // Only the file name is logged, which keeps the expected strings free of the temporary
        // folder's path.
        m_calls->log << QStringLiteral("LoadMovie %1 %2").arg(layer).arg(QFileInfo(file).fileName());
    }
    void play() override { m_calls->log << "Play"; }
    void rewind() override { m_calls->log << "Rewind"; }
    int totalFrames() const override { return m_calls->frames; }
    // Covers pixel (5, 5) of the 20 by 20 test image, so that pixel is red when the movie is
    // painted and white when it is not.
    void render(QPainter *painter) override { painter->fillRect(0, 0, 10, 10, Qt::red); }
    // Size and parking are kept out of the log, so the exact list comparisons need not allow for
    // them.
    void resize(const QSize &size) override { m_calls->size = size; }
    void park() override { m_calls->parked = true; }
    void showTransparent() override { m_calls->log << "show"; }
    // Stands in for the control's own progress report. State 4 makes the item announce the movie;
    // state 3 does not.
    void ready(int state) { emit readyStateChange(state); }

private:
    Calls *m_calls;
};

class TestHost : public FlashHost
{
public:
    QString library;
    Calls calls;
    // Turns null by itself when the control is destroyed, which lets a test see that stop() got
    // rid of it.
    QPointer<TestControl> control;
    QString libraryPath() const override { return library; }
    FlashControl *createControl() override
    {
        ++calls.created;
        control = new TestControl(&calls);
        return control;
    }
};
} // namespace

// Completes the item as the QML engine would.
class Player : public VdFlashPlayer
{
public:
    using VdFlashPlayer::componentComplete;
};

class tst_VdFlashPlayer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Each host is a local of its test function and is gone by now, so the global pointer must be
    // reset before the next test runs.
    void cleanup() { FlashHost::setInstance(nullptr); }
    void linuxHasNoFlash();
    void hostDrivesAMovie();
    void sameSourceLoadsOnce();
    void stopThenPlaySetsUpAgain();
    void movieWithoutFrames();
    void notAFlashFile();
    void resizeFollows();

private:
    static QImage painted(VdFlashPlayer &player)
    {
        QImage image(20, 20, QImage::Format_ARGB32);
        // White is the sign for "nothing painted"; the movie paints red and the logo blue.
        image.fill(Qt::white);
        QPainter painter(&image);
        player.paint(&painter);
        return image;
    }
    QString m_movie;
    QString m_upper;
    QString m_other;
    QTemporaryDir m_dir;
};

void tst_VdFlashPlayer::initTestCase()
{
    // One byte is enough, as the test control never reads a file.
    for (const char *name : { "movie.swf", "LOGO.SWF", "second.swf", "plugin.so", "notes.txt" }) {
        QFile file(m_dir.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    m_movie = m_dir.filePath(QStringLiteral("movie.swf"));
    // The upper-case suffix checks that LOGO.SWF is accepted as a movie just like movie.swf.
    m_upper = m_dir.filePath(QStringLiteral("LOGO.SWF"));
    m_other = m_dir.filePath(QStringLiteral("second.swf"));
}

void tst_VdFlashPlayer::linuxHasNoFlash()
{
    Player player;
    player.componentComplete();
    QVERIFY(!player.isVisible());
    QSignalSpy lost(&player, &VdFlashPlayer::flashPluginLost);
    QSignalSpy changed(&player, &VdFlashPlayer::flashSourceChanged);
    player.setSource(QStringLiteral("file://") + m_upper);
    QCOMPARE(lost.count(), 1);
    QCOMPARE(player.source(), m_upper);
    QVERIFY(!player.flashCanWork());
    // Playing twice without a control must not report the lost plugin again; the count stays at
    // the 1 from setSource().
    player.play();
    player.play();
    QCOMPARE(lost.count(), 1);
    QCOMPARE(changed.count(), 0);
    QVERIFY(!player.isVisible());
    QVERIFY(!player.isPlaying());
    QCOMPARE(painted(player).pixel(5, 5), qRgb(255, 255, 255));
}

void tst_VdFlashPlayer::hostDrivesAMovie()
{
    TestHost host;
    host.library = m_dir.filePath(QStringLiteral("plugin.so"));
    FlashHost::setInstance(&host);
    // Declared after the host, so it is destroyed first, while the host and its Calls record still
    // exist.
    Player player;
    // The fractions are cut off, not rounded: 120.6 by 80.2 gives the control 120 by 80, where
    // rounding would give 121.
    player.setSize(QSizeF(120.6, 80.2));
    player.componentComplete();
    QSignalSpy lost(&player, &VdFlashPlayer::flashPluginLost);
    QSignalSpy changed(&player, &VdFlashPlayer::flashSourceChanged);
    player.setSource(QStringLiteral("file://") + m_movie);
    QCOMPARE(lost.count(), 0);
    QVERIFY(player.flashCanWork());
    QCOMPARE(host.calls.size, QSize(120, 80));
    QVERIFY(host.calls.parked);
    // The control is loaded and shown before it is given a movie.
    QCOMPARE(host.calls.log, (QStringList { "load", "show", "LoadMovie 0 movie.swf" }));
    // Nothing is painted before the movie reports itself loaded.
    QCOMPARE(painted(player).pixel(5, 5), qRgb(255, 255, 255));
    host.control->ready(3);
    QCOMPARE(changed.count(), 0);
    host.control->ready(4);
    QCOMPARE(changed.count(), 1);
    player.play();
    QVERIFY(player.isVisible());
    QVERIFY(player.isPlaying());
    QCOMPARE(painted(player).pixel(5, 5), qRgb(255, 0, 0));

    // A new movie while playing: rewind, load, play.
    host.calls.log.clear();
    player.setSource(m_other);
    QCOMPARE(host.calls.log, (QStringList { "Rewind", "LoadMovie 0 second.swf", "Play" }));
    QVERIFY(player.isPlaying());

    // A logo is drawn over the movie.
    QImage logo(4, 4, QImage::Format_ARGB32);
    logo.fill(Qt::blue);
    const QString logoPath = m_dir.filePath(QStringLiteral("logo.png"));
    QVERIFY(logo.save(logoPath));
    player.setLogoImageSource(QStringLiteral("file://") + logoPath);
    // The second movie has sent no state so far, so it is reported loaded before the item is
    // painted.
    host.control->ready(4);
    const QImage image = painted(player);
    // The logo covers 4 by 4 pixels and the movie 10 by 10: (1, 1) lies in both and shows the
    // logo, (7, 7) lies only in the movie.
    QCOMPARE(image.pixel(1, 1), qRgb(0, 0, 255));
    QCOMPARE(image.pixel(7, 7), qRgb(255, 0, 0));
}

void tst_VdFlashPlayer::sameSourceLoadsOnce()
{
    TestHost host;
    host.library = m_dir.filePath(QStringLiteral("plugin.so"));
    FlashHost::setInstance(&host);
    Player player;
    player.setSource(m_upper);
    player.setSource(m_upper);
    QCOMPARE(host.calls.log.count(QStringLiteral("LoadMovie 0 LOGO.SWF")), 1);
    QCOMPARE(host.calls.created, 1);
}

void tst_VdFlashPlayer::stopThenPlaySetsUpAgain()
{
    TestHost host;
    host.library = m_dir.filePath(QStringLiteral("plugin.so"));
    FlashHost::setInstance(&host);
    Player player;
    player.setSource(m_movie);
    player.play();
    QPointer<TestControl> first = host.control;
    host.calls.log.clear();
    player.stop();
    // No event loop runs between stop() and this check, so the control must be deleted at once and
    // not later.
    QVERIFY(first.isNull());
    QVERIFY(!player.isVisible());
    QVERIFY(!player.flashCanWork());
    QCOMPARE(host.calls.log, QStringList { "Rewind" });
    player.play();
    QCOMPARE(host.calls.created, 2);
    // The log was not cleared after stop(), so its Rewind still leads the list; the rest is a full
    // set-up with a new control.
    QCOMPARE(host.calls.log, (QStringList { "Rewind", "load", "show", "LoadMovie 0 movie.swf", "Play" }));
    QVERIFY(player.isVisible());
}

void tst_VdFlashPlayer::movieWithoutFrames()
{
    TestHost host;
    host.library = m_dir.filePath(QStringLiteral("plugin.so"));
    host.calls.frames = 0;
    FlashHost::setInstance(&host);
    Player player;
    QSignalSpy changed(&player, &VdFlashPlayer::flashSourceChanged);
    player.setSource(m_movie);
    player.play();
    host.control->ready(4);
    // The movie is still announced as loaded, although there is nothing to paint.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(painted(player).pixel(5, 5), qRgb(255, 255, 255));
}

void tst_VdFlashPlayer::notAFlashFile()
{
    TestHost host;
    host.library = m_dir.filePath(QStringLiteral("plugin.so"));
    FlashHost::setInstance(&host);
    Player player;
    QSignalSpy changed(&player, &VdFlashPlayer::flashSourceChanged);
    // Before the set-up nothing happens.
    player.setSource(m_dir.filePath(QStringLiteral("notes.txt")));
    QCOMPARE(host.calls.created, 0);
    QCOMPARE(changed.count(), 0);
    player.setSource(m_movie);
    player.play();
    player.setSource(m_dir.filePath(QStringLiteral("notes.txt")));
    // Once a control is set up, a file that is no movie is announced as a change and ends playing.
    QCOMPARE(changed.count(), 1);
    QVERIFY(!player.isPlaying());
}

void tst_VdFlashPlayer::resizeFollows()
{
    TestHost host;
    host.library = m_dir.filePath(QStringLiteral("plugin.so"));
    FlashHost::setInstance(&host);
    Player player;
    player.setSource(m_movie);
    // Setting the source has already parked the control, so the flag is cleared to prove that the
    // resize parks it again.
    host.calls.parked = false;
    player.setSize(QSizeF(300.9, 200));
    QCOMPARE(host.calls.size, QSize(300, 200));
    QVERIFY(host.calls.parked);
}

QTEST_MAIN(tst_VdFlashPlayer)
#include "tst_vdflashplayer.moc"
