// The noise-suppression processors' calls into their kits, on kits that
// record them: the Twirling one first on LD_LIBRARY_PATH (same soname), the
// Elevoc one put into the temporary program folder.

#include "Agora/AudioFrameObserverElevoc.h"
#include "Agora/AudioFrameObserverTwirling.h"
#include "ProgramCopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QtTest>

#include <dlfcn.h>

#include <memory>

namespace {

// Checks the processors by comparing the exact journal text of the recording kits with the calls
// expected. The Twirling recorder is looked up in the process's global scope, the Elevoc one
// through a handle that can be had only while a processor keeps it loaded. A typical test resets a
// journal, drives a processor with levels or 160-sample frames, then reads the journal and the
// frame, which is changed in place. The tests share one Elevoc kit path, so a test that moves the
// file aside puts it back before its next checks.
const char *twirlingJournal()
{
    auto f = reinterpret_cast<const char *(*)()>(dlsym(RTLD_DEFAULT, "recordingTwirlingJournal"));
    return f ? f() : "";
}

// The values in `output` are what the kit hands back as processed samples. A failed QVERIFY leaves
// only this helper, so the calling test runs on with the failure recorded.
void resetTwirling(bool refuse, const QVector<float> &output = {})
{
    auto f
        = reinterpret_cast<void (*)(int, const float *, int)>(dlsym(RTLD_DEFAULT, "recordingTwirlingReset"));
    QVERIFY(f);
    f(refuse, output.constData(), output.size());
}

QString kitPath()
{
    return QDir(ProgramCopy::folder()).filePath(AudioFrameObserverElevoc::kitFileName());
}

// The recording Elevoc kit as the processor loaded it (null when not loaded).
void *elevocKit()
{
    // RTLD_NOLOAD never loads the kit, but a hit still adds a reference. Each non-null result
    // needs a dlclose, or the module would outlive its processor and the unload check in
    // elevocCalls would fail.
    return dlopen(kitPath().toLocal8Bit().constData(), RTLD_NOW | RTLD_NOLOAD);
}

QString elevocJournal()
{
    void *kit = elevocKit();
    if (!kit)
        return {};
    auto f = reinterpret_cast<const char *(*)()>(dlsym(kit, "recordingElevocJournal"));
    // The text is copied before dlclose, since the journal lives in the module's memory.
    const QString text = f ? QString::fromLatin1(f()) : QString();
    dlclose(kit);
    return text;
}

void resetElevoc()
{
    if (void *kit = elevocKit()) {
        if (auto f = reinterpret_cast<void (*)()>(dlsym(kit, "recordingElevocReset")))
            f();
        dlclose(kit);
    }
}

// Distinct, predictable samples: ramp(160, 3) runs from -1000 to -523, so shifted or partly
// written frames show up in a comparison.
QVector<int16_t> ramp(int count, int step)
{
    QVector<int16_t> v(count);
    for (int i = 0; i < count; ++i)
        v[i] = int16_t(i * step - 1000);
    return v;
}

bool record(agora::media::IAudioFrameObserver &o, QVector<int16_t> &data, bool playback = false)
{
    agora::media::IAudioFrameObserver::AudioFrame frame;
    frame.samples = data.size();
    // The observer works directly on the vector's memory. data() detaches it first, so copies
    // taken earlier keep the old samples.
    frame.buffer = data.data();
    return playback ? o.onPlaybackAudioFrame(frame) : o.onRecordAudioFrame(frame);
}

QByteArray bytes(const QVector<int16_t> &v)
{
    return QByteArray(reinterpret_cast<const char *>(v.constData()), v.size() * 2);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // The marker keeps an unreadable file from passing as an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

} // namespace

class tst_noisekits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void twirlingLevel_data();
    void twirlingLevel();
    void twirlingConversions();
    void elevocLevel_data();
    void elevocLevel();
    void elevocCalls();
    void elevocOnlyFromProgramFolder();
    void dumps();
};

void tst_noisekits::initTestCase()
{
    // The Twirling kit linked by import is the recording one.
    QVERIFY(dlsym(RTLD_DEFAULT, "recordingTwirlingJournal"));
    // QFile::link does not overwrite, so whatever holds the name has to go first.
    QFile::remove(kitPath());
    QVERIFY(QFile::link(QStringLiteral(TOVREL_RECORDKIT_DIR "/libSingleChannelEngine.so"), kitPath()));
}

void tst_noisekits::cleanup()
{
    // The ini written by dumps() must not switch dumping on for a later test; where no file
    // exists, the removal simply returns false.
    QFile::remove(QDir(ProgramCopy::folder()).filePath("config/interface.ini"));
}

void tst_noisekits::twirlingLevel_data()
{
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<float>("level");
    QTest::addColumn<QString>("calls");
    QTest::newRow("same level") << false << -15.0f << "";
    QTest::newRow("changed") << false << -14.9f << "ansSet -14.9\n";
    // The nearest float to this is about 0.00000095 away from -15, which counts as equal; the 0.1
    // step in the row above does not.
    QTest::newRow("within fuzz") << false << -15.000001f << "";
    QTest::newRow("no instance") << true << -3.0f << "";
}

void tst_noisekits::twirlingLevel()
{
    QFETCH(bool, refuse);
    QFETCH(float, level);
    QFETCH(QString, calls);
    // Reset before construction, because the constructor itself calls the kit. A refused instance
    // leaves only the ansInit line, with no ansSet after it.
    resetTwirling(refuse);
    AudioFrameObserverTwirling p;
    QCOMPARE(QString(twirlingJournal()),
             QString(refuse ? "ansInit 160 1 16000 -15 0\n" : "ansInit 160 1 16000 -15 0\nansSet -15\n"));
    resetTwirling(refuse);
    // Returns true even without an instance; only the journal tells whether the level reached the
    // kit.
    QVERIFY(p.setLevel(level));
    QCOMPARE(QString(twirlingJournal()), calls);
    // Stored only when applied: the same level again is no change.
    resetTwirling(refuse);
    p.setLevel(level);
    QCOMPARE(QString(twirlingJournal()), QString());
}

void tst_noisekits::twirlingConversions()
{
    // Kit output is scaled by 32768, clamped, then cut toward zero: 1.2 ends at 32767 and -1.5 at
    // -32768, while 0.00002 gives 0.655 and becomes 0, where rounding would give 1. 0.5 gives
    // exactly 16384.
    resetTwirling(false, { 1.2f, -1.5f, 0.00002f, -0.00002f, 0.5f, -0.5f });
    AudioFrameObserverTwirling p;
    p.setEnabled(true);
    p.start();
    QVector<int16_t> frame = ramp(160, 3);
    QVERIFY(record(p, frame));
    QCOMPARE(frame.mid(0, 6), QVector<int16_t>({ 32767, -32768, 0, 0, 16384, -16384 }));
}

void tst_noisekits::elevocLevel_data()
{
    QTest::addColumn<bool>("kit");
    QTest::addColumn<float>("level");
    QTest::addColumn<QString>("calls");
    QTest::newRow("same level") << true << 0.85f << "";
    QTest::newRow("changed") << true << 0.9f << "setLevel 0.9\n";
    QTest::newRow("no task") << false << 0.9f << "";
}

void tst_noisekits::elevocLevel()
{
    QFETCH(bool, kit);
    QFETCH(float, level);
    QFETCH(QString, calls);
    const QString aside = kitPath() + ".aside";
    // The kit is looked up during construction, so the file is away only for that moment. Putting
    // it back right afterwards shows that setLevel does not try to load it later.
    if (!kit)
        QVERIFY(QFile::rename(kitPath(), aside));
    AudioFrameObserverElevoc p;
    if (!kit)
        QVERIFY(QFile::rename(aside, kitPath()));
    if (kit)
        QCOMPARE(elevocJournal(), QString("evNewTask\nsetLevel 0.85\n"));
    resetElevoc();
    QVERIFY(p.setLevel(level));
    QCOMPARE(elevocJournal(), calls);
}

void tst_noisekits::elevocCalls()
{
    // Held by pointer so the processor can be destroyed in the middle of the test and the
    // unloading observed.
    auto p = std::make_unique<AudioFrameObserverElevoc>();
    resetElevoc();
    p->setEnabled(true);
    QVector<int16_t> frame = ramp(160, 5);
    QVERIFY(record(*p, frame));
    QCOMPARE(elevocJournal(), QString()); // not started
    p->start();
    const QVector<int16_t> before = frame;
    QVERIFY(record(*p, frame, true));
    QCOMPARE(frame, before); // the speaker's frame stays as it is
    QVERIFY(record(*p, frame));
    // The recording kit inverts the bits of each sample it returns: -1000 becomes 999. This proves
    // that the fetched data was written back to the frame.
    QCOMPARE(frame[0], int16_t(~before[0]));
    p->stop();
    // Sizes are in bytes: 160 samples of 2 bytes give 320. The frame recorded before start() left
    // no trace, and the playback frame appears only as "far".
    QCOMPARE(elevocJournal(), QString("start\nfar 320\nnear 320\nfetch 320 0 1\nstop 0\n"));
    p.reset();
    // The module is unloaded with the processor: the journal is gone with it.
    QVERIFY(!elevocKit());
}

void tst_noisekits::elevocOnlyFromProgramFolder()
{
    // A kit of the same name lies on the search path (LD_LIBRARY_PATH has
    // the recording kits); without one in the program folder none is taken.
    const QString aside = kitPath() + ".aside";
    QVERIFY(QFile::rename(kitPath(), aside));
    AudioFrameObserverElevoc p;
    QVERIFY(QFile::rename(aside, kitPath()));
    // With RTLD_NOLOAD this asks whether the kit is in memory without bringing it in.
    QVERIFY(!dlopen(TOVREL_RECORDKIT_DIR "/libSingleChannelEngine.so", RTLD_NOW | RTLD_NOLOAD));
    p.setEnabled(true);
    p.start();
    QVector<int16_t> frame = ramp(160, 7);
    const QVector<int16_t> before = frame;
    QVERIFY(record(p, frame));
    QCOMPARE(frame, before);
}

void tst_noisekits::dumps()
{
    const QDir folder(ProgramCopy::folder());
    QVERIFY(folder.mkpath("config"));
    QFile ini(folder.filePath("config/interface.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Noise]\ncompare=1\n");
    // Closing flushes the settings to disk before the processors below are constructed.
    ini.close();
    resetTwirling(false, { 0.25f });
    const QVector<int16_t> input = ramp(160, 11);
    QVector<int16_t> near = input, far = ramp(160, 13);
    {
        // The inner scope destroys both processors before the folder is listed, so their dump
        // files are finished when read.
        AudioFrameObserverTwirling t;
        AudioFrameObserverElevoc e;
        t.setEnabled(true);
        t.start();
        e.setEnabled(true);
        e.start();
        QVector<int16_t> frame = input;
        // Twirling gets a playback frame too, yet its origin dump is expected to hold one frame
        // only: playback is not dumped there.
        record(t, frame, true);
        record(t, frame);
        record(e, far, true);
        record(e, near);
    }
    const QStringList names = folder.entryList({ "*.pcm" }, QDir::Files, QDir::Name);
    // Two files from Twirling and three from Elevoc, which also dumps the far end. A second file
    // of one kind would overwrite its map entry and leave another kind missing, so the comparisons
    // below would fail.
    QCOMPARE(names.size(), 5);
    const QRegularExpression twirling("^(origin|twiring_proceed)_record_(\\d+)_160_1_16000\\.pcm$");
    const QRegularExpression elevoc("^(origin|elevoc_proceed|farend)_record_(\\d+)\\.pcm$");
    QMap<QString, QByteArray> contents;
    QSet<QString> elevocClocks;
    for (const QString &name : names) {
        if (twirling.match(name).hasMatch())
            contents.insert("twirling " + twirling.match(name).captured(1), readFile(folder.filePath(name)));
        else if (elevoc.match(name).hasMatch()) {
            contents.insert("elevoc " + elevoc.match(name).captured(1), readFile(folder.filePath(name)));
            elevocClocks.insert(elevoc.match(name).captured(2));
        } else
            QFAIL(qPrintable(name));
        QFile::remove(folder.filePath(name));
    }
    // The three Elevoc files carry the same number in their names, which ties them to one run.
    QCOMPARE(elevocClocks.size(), 1);
    QCOMPARE(contents.value("twirling origin"), bytes(input));
    // 0.25 * 32768 = 8192, in each of the 160 samples.
    QCOMPARE(contents.value("twirling twiring_proceed"), bytes(QVector<int16_t>(160, 8192)));
    QCOMPARE(contents.value("elevoc origin"), bytes(input));
    // `near` was processed in place, so it now holds the output; the untouched samples are in
    // `input`.
    QCOMPARE(contents.value("elevoc elevoc_proceed"), bytes(near));
    QCOMPARE(contents.value("elevoc farend"), bytes(far));
}

int main(int argc, char **argv)
{
    // When relaunch returns true, its rc becomes the exit code and no test runs in this process.
    if (int rc; ProgramCopy::relaunch(argc, argv, &rc))
        return rc;
    QCoreApplication app(argc, argv);
    tst_noisekits test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_noisekits.moc"
