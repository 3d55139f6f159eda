// The render decision as functions of the probe results, and a program on
// VdApplication that takes the decision before its application object.
#include "VdRenderPolicy.h"

#include <QProcess>
#include <QtTest>

using VdRenderPolicy::Backend;

// Checks the choice of render backend first as plain functions and then in a real child program.
// The functions get everything as arguments, the XP flag, driver version and tick included, so
// each case can be tried on any machine. childProgram needs a process of its own, because the
// choice is made before the application object exists; it reads the outcome from the child's
// output. The declaration here lets a Backend value travel through a test data column.
Q_DECLARE_METATYPE(Backend)

class tst_VdRenderPolicy : public QObject
{
    Q_OBJECT
private slots:
    void version_data();
    void version();
    void blackList_data();
    void blackList();
    void decide_data();
    void decide();
    void alpha_data();
    void alpha();
    void childProgram_data();
    void childProgram();
};

void tst_VdRenderPolicy::version_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    // Only the digits around the first dot count: "4.5 (Compatibility" gives 4 and 5, and the
    // later 22.3.6 is ignored.
    QTest::newRow("Mesa compatibility")
        << QByteArray("4.5 (Compatibility Profile) Mesa 22.3.6") << true << 4 << 5;
    QTest::newRow("three numbers") << QByteArray("4.5.0") << true << 4 << 5;
    QTest::newRow("vendor text") << QByteArray("3.3.0 NVIDIA 123.45") << true << 3 << 3;
    QTest::newRow("1.x") << QByteArray("1.4") << true << 1 << 4;
    // Without a dot the parse fails, even though the major number could be read.
    QTest::newRow("no dot") << QByteArray("2") << false << 0 << 0;
    // The dot alone makes the parse succeed; parts that are not numbers become 0.
    QTest::newRow("unreadable") << QByteArray("x.y") << true << 0 << 0;
}

void tst_VdRenderPolicy::version()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(int, major);
    QFETCH(int, minor);
    int ma = 0;
    int mi = 0;
    QCOMPARE(VdRenderPolicy::parseGLVersion(text.constData(), &ma, &mi), ok);
    // After a failed parse the two outputs are not checked, so callers should not rely on them.
    if (ok) {
        QCOMPARE(ma, major);
        QCOMPARE(mi, minor);
    }
    // A null text is a plain failure, not a crash.
    QVERIFY(!VdRenderPolicy::parseGLVersion(nullptr, &ma, &mi));
}

void tst_VdRenderPolicy::blackList_data()
{
    QTest::addColumn<QByteArray>("driver");
    QTest::addColumn<QVector<int>>("driverVersion");
    QTest::addColumn<bool>("xp");
    QTest::addColumn<double>("gl");
    QTest::addColumn<quint64>("tick");
    QTest::addColumn<int>("policy");
    // The two versions differ only in the last number and mark the limit: up to 142 is old, from
    // 143 on is new.
    const QVector<int> nvOld { 6, 14, 13, 142 };
    const QVector<int> nvNew { 6, 14, 13, 143 };
    QTest::newRow("no driver") << QByteArray() << nvOld << true << 4.5 << quint64(5) << 0;
    // This driver is refused without XP and whatever the tick; the nv and Intel rows below need
    // XP.
    QTest::newRow("warp, not XP") << QByteArray("d3d10warp.dll") << nvOld << false << 4.5 << quint64(1) << 1;
    QTest::newRow("nv old on XP") << QByteArray("nv4_disp.dll") << nvOld << true << 4.5 << quint64(5) << 1;
    // A new driver is given desktop OpenGL only on ticks divisible by 5: 10 gives policy 2, while
    // 11 in the next row gives 0.
    QTest::newRow("nv new, tick %5") << QByteArray("nv4_disp.dll") << nvNew << true << 3.3 << quint64(10)
                                     << 2;
    QTest::newRow("nv new, other tick")
        << QByteArray("nv4_disp.dll") << nvNew << true << 3.3 << quint64(11) << 0;
    // Tick 10 would qualify, but OpenGL 3.2 is too low; 3.3 is enough in the row above.
    QTest::newRow("nv new, GL 3.2") << QByteArray("nv4_disp.dll") << nvNew << true << 3.2 << quint64(10) << 0;
    QTest::newRow("nv old, not XP") << QByteArray("nv4_disp.dll") << nvOld << false << 4.5 << quint64(5) << 0;
    QTest::newRow("intel, not XP") << QByteArray("igxprd32.dll") << QVector<int> { 6, 14, 10, 5294 } << false
                                   << 4.5 << quint64(5) << 0;
    QTest::newRow("intel old on XP") << QByteArray("igxprd32.dll") << QVector<int> { 6, 14, 10, 5294 } << true
                                     << 4.5 << quint64(5) << 1;
    QTest::newRow("intel new on XP") << QByteArray("igxprd32.dll") << QVector<int> { 6, 14, 11, 0 } << true
                                     << 4.5 << quint64(5) << 0;
    QTest::newRow("Linux driver name") << QByteArray("i915") << nvOld << false << 4.5 << quint64(5) << 0;
    // The name is compared exactly, so the same driver in capitals is not recognised.
    QTest::newRow("case matters") << QByteArray("D3D10WARP.DLL") << nvOld << false << 4.5 << quint64(5) << 0;
}

void tst_VdRenderPolicy::blackList()
{
    QFETCH(QByteArray, driver);
    QFETCH(QVector<int>, driverVersion);
    QFETCH(bool, xp);
    QFETCH(double, gl);
    QFETCH(quint64, tick);
    QFETCH(int, policy);
    VdApplication::GpuDescription gpu;
    gpu.driverName = driver;
    // Each row must supply four version numbers, as at() does not allow an index past the end.
    for (int i = 0; i < 4; ++i)
        gpu.driverVersion[i] = driverVersion.at(i);
    QCOMPARE(VdRenderPolicy::blackListPolicy(gpu, xp, gl, tick), policy);
}

void tst_VdRenderPolicy::decide_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("exception");
    QTest::addColumn<bool>("probeOk");
    QTest::addColumn<int>("blackList");
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QByteArray>("angle");
    QTest::newRow("auto, exception") << 0 << true << true << 0 << Backend::OpenGLES << QByteArray("d3d9");
    // A failed probe leads to software rendering even though the black list has no objection.
    QTest::newRow("auto, probe failed")
        << 0 << false << false << 0 << Backend::SoftwareOpenGL << QByteArray();
    QTest::newRow("auto, policy 0") << 0 << false << true << 0 << Backend::OpenGLES << QByteArray("d3d9");
    // In automatic mode the black list result picks the backend: 0 gives ANGLE on d3d9, 1 software
    // and 2 desktop OpenGL.
    QTest::newRow("auto, policy 1") << 0 << false << true << 1 << Backend::SoftwareOpenGL << QByteArray();
    QTest::newRow("auto, policy 2") << 0 << false << true << 2 << Backend::DesktopOpenGL << QByteArray();
    // Types 1 to 5 are fixed choices: they hold here although the probe is marked as failed.
    QTest::newRow("desktop") << 1 << false << false << 0 << Backend::DesktopOpenGL << QByteArray();
    QTest::newRow("ES") << 2 << false << false << 0 << Backend::OpenGLES << QByteArray();
    QTest::newRow("d3d9") << 3 << false << false << 0 << Backend::OpenGLES << QByteArray("d3d9");
    QTest::newRow("d3d11") << 4 << false << false << 0 << Backend::OpenGLES << QByteArray("d3d11");
    QTest::newRow("warp") << 5 << false << false << 0 << Backend::OpenGLES << QByteArray("warp");
    QTest::newRow("6, no exception") << 6 << false << true << 0 << Backend::SoftwareOpenGL << QByteArray();
    // The exception turns type 6 from software to OpenGL ES, with no ANGLE platform named.
    QTest::newRow("6, exception") << 6 << true << true << 0 << Backend::OpenGLES << QByteArray();
    // An unknown type is treated like plain ES, type 2.
    QTest::newRow("unknown") << 9 << false << true << 0 << Backend::OpenGLES << QByteArray();
}

void tst_VdRenderPolicy::decide()
{
    QFETCH(int, type);
    QFETCH(bool, exception);
    QFETCH(bool, probeOk);
    QFETCH(int, blackList);
    QFETCH(Backend, backend);
    QFETCH(QByteArray, angle);
    const VdRenderPolicy::Decision d = VdRenderPolicy::decide(type, exception, probeOk, blackList);
    QCOMPARE(d.backend, backend);
    QCOMPARE(d.anglePlatform, angle);
}

void tst_VdRenderPolicy::alpha_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("xp");
    QTest::addColumn<bool>("composition");
    QTest::addColumn<bool>("current");
    QTest::addColumn<bool>("alpha");
    // In automatic mode the compositor decides. The current value is the opposite of the result
    // here and in the next row, which shows that it is ignored.
    QTest::newRow("auto, compositor") << 0 << false << true << false << true;
    QTest::newRow("auto, no compositor") << 0 << false << false << true << false;
    // XP rules out alpha even with a compositor.
    QTest::newRow("auto, XP") << 0 << true << true << true << false;
    QTest::newRow("none") << 1 << false << true << true << false;
    // An explicit request for alpha holds on XP and without a compositor.
    QTest::newRow("alpha") << 2 << true << false << false << true;
    // An unknown mode changes nothing: the current value comes back, whatever the compositor says.
    QTest::newRow("7 keeps true") << 7 << false << false << true << true;
    QTest::newRow("7 keeps false") << 7 << false << true << false << false;
}

void tst_VdRenderPolicy::alpha()
{
    QFETCH(int, mode);
    QFETCH(bool, xp);
    QFETCH(bool, composition);
    QFETCH(bool, current);
    QFETCH(bool, alpha);
    QCOMPARE(VdRenderPolicy::alphaForMode(mode, xp, composition, current), alpha);
}

void tst_VdRenderPolicy::childProgram_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("display");
    QTest::addColumn<int>("probes");
    QTest::addColumn<QString>("renderMode");
    // Xvfb's Mesa offers OpenGL 2 and no sysfs adapter: policy 0, ANGLE d3d9,
    // which renders with desktop OpenGL here.
    QTest::newRow("automatic") << QStringList() << true << 1 << "renderMode= AA_UseOpenGLES";
    // An explicit desktop choice needs no probe, hence 0; the software row below still runs one.
    QTest::newRow("explicit desktop")
        << QStringList { "1" } << true << 0 << "renderMode= AA_UseDesktopOpenGL";
    QTest::newRow("explicit software")
        << QStringList { "6" } << true << 1 << "renderMode= AA_UseSoftwareOpenGL";
    // Without an X display the probe finds no OpenGL library: software.
    QTest::newRow("no display") << QStringList() << false << 1 << "renderMode= AA_UseSoftwareOpenGL";
}

void tst_VdRenderPolicy::childProgram()
{
    QFETCH(QStringList, args);
    QFETCH(bool, display);
    QFETCH(int, probes);
    QFETCH(QString, renderMode);
    // Skips all rows, including the one that takes the display away from the child.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X display");
    QProcess child;
    child.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/vdgui_childapp"));
    child.setArguments(args);
    if (!display) {
        // Starts from a copy of the whole environment and alters only what the child sees; the
        // test's own environment stays as it is.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        child.setProcessEnvironment(env);
    }
    child.start();
    // Also false when the child could not be started or is still running after 60 seconds.
    QVERIFY(child.waitForFinished(60000));
    const QString err = QString::fromLocal8Bit(child.readAllStandardError());
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    QVERIFY2(child.exitCode() == 0, qPrintable(err + out));
    // Qt prints this text when an application attribute is set after the application object was
    // created, so finding it means the decision came too late.
    QVERIFY2(!err.contains(QLatin1String("must be set before")), qPrintable(err));
    // Counts the probe's log lines, so a skipped probe and a repeated one both fail.
    QCOMPARE(err.count(QLatin1String("testDesktopGL() return")), probes);
    QVERIFY2(err.contains(renderMode), qPrintable(err));
    if (!display)
        QVERIFY2(err.contains(QLatin1String("Failed to load opengl32.dll")), qPrintable(err));
    if (renderMode.endsWith(QLatin1String("AA_UseSoftwareOpenGL"))) {
        QVERIFY2(out.contains(QLatin1String("software=1")), qPrintable(out));
        // The software choice must also reach Mesa, through the variable that forces its software
        // renderer.
        QVERIFY2(out.contains(QLatin1String("LIBGL_ALWAYS_SOFTWARE=1")), qPrintable(out));
        // The renderer name is only checked with a display; the other row runs on the offscreen
        // platform.
        if (display)
            QVERIFY2(out.contains(QLatin1String("renderer=llvmpipe")), qPrintable(out));
    } else {
        // The OpenGL ES row and the desktop row both end here and must both report desktop OpenGL.
        QVERIFY2(out.contains(QLatin1String("desktop=1")), qPrintable(out));
    }
    QVERIFY2(out.contains(QLatin1String("frame=ok")), qPrintable(out));
}

// The test itself opens no window, so a core application is enough; it is needed for
// applicationDirPath().
QTEST_GUILESS_MAIN(tst_VdRenderPolicy)
#include "tst_vdrenderpolicy.moc"
