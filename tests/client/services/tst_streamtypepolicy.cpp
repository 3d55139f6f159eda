// The stream type policy: one decision table over sequences of calls, with
// the local levels read from config/interface.ini beside a temporary copy of
// this program.

#include "Agora/StreamTypePolicy.h"

#include "TestEnv.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

#include <cstring>

namespace {

// Runs "op;op;..." on the policy: reset, load, server <up> <down> <student>,
// up <0|1>, profile <w> <h> <fps> <kbps>. Answers the outputs as
// "T:<high|low>/<reason> S:<high|low>/<reason> P:<w>x<h>@<fps>/<kbps>|none".
QString runScript(StreamTypePolicy &policy, const QString &script)
{
    // SkipEmptyParts tolerates a trailing or doubled semicolon. Each operation must carry all its
    // arguments, because the indexing below does not check the length, and a word that matches no
    // branch is passed over silently.
    for (const QString &op : script.split(';', Qt::SkipEmptyParts)) {
        // simplified() trims the ends and collapses runs of spaces, so the name is at w[0] and the
        // numbers follow. "server 2 1 0" thus becomes SetServerLevels(2, 1, 0): up 2, down 1,
        // student 0.
        const QStringList w = op.simplified().split(' ');
        if (w[0] == "reset")
            policy.Reset();
        else if (w[0] == "load")
            policy.LoadLocalConfig();
        else if (w[0] == "server")
            policy.SetServerLevels(w[1].toInt(), w[2].toInt(), w[3].toInt());
        else if (w[0] == "up")
            policy.SetTeacherUpStage(w[1] == "1");
        else if (w[0] == "profile")
            policy.SetVideoProfile({ w[1].toInt(), w[2].toInt(), w[3].toInt(), w[4].toInt() });
        else if (w[0] == "update")
            policy.Update();
    }
    const auto side
        = [](bool high, int reason) { return QString("%1/%2").arg(high ? "high" : "low").arg(reason); };
    // The pointer may be null, which the construction test expects before any reset, so it is
    // tested before its fields are read and printed as "none".
    const QSharedPointer<StreamVideoProfile> p = policy.GetVideoProfile();
    const QString profile
        = p ? QString("%1x%2@%3/%4").arg(p->width).arg(p->height).arg(p->frameRate).arg(p->bitRate) : "none";
    return QString("T:%1 S:%2 P:%3")
        .arg(side(policy.IsTeacherHigh(), policy.GetTeacherReason()),
             side(policy.IsStudentHigh(), policy.GetStudentReason()), profile);
}

// Runs in the copied program started by decisions(). The application object must exist before the
// policy is used so that Qt can resolve paths relative to the program. The single line printed
// here is the whole result the parent compares.
int childMain(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    StreamTypePolicy policy;
    const QString result = runScript(policy, QString::fromUtf8(argv[2]));
    printf("%s\n", result.toUtf8().constData());
    return 0;
}

} // namespace

class TestStreamTypePolicy : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestEnv::prepareProcess(); }
    void construction();
    void decisions_data();
    void decisions();
};

void TestStreamTypePolicy::construction()
{
    const StreamTypePolicy policy;
    QVERIFY(policy.IsTeacherHigh());
    QVERIFY(policy.IsStudentHigh());
    QCOMPARE(policy.GetTeacherReason(), 0);
    QCOMPARE(policy.GetStudentReason(), 0);
    QCOMPARE(policy.GetLocalTeacherLevel(), 0);
    QCOMPARE(policy.GetLocalStudentLevel(), 0);
    QVERIFY(!policy.IsTeacherUpStage());
    QVERIFY(policy.GetVideoProfile().isNull());
}

void TestStreamTypePolicy::decisions_data()
{
    QTest::addColumn<QString>("ini"); // null: no configuration file at all
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");

    // Stays default-constructed, hence null. Writing "" in a row instead would give an empty but
    // non-null string, and decisions() would then create an empty file.
    const QString none;
    const QString base = "P:640x480@15/1000";
    QTest::newRow("after a reset") << none << "reset"
                                   << "T:high/0 S:high/0 " + base;
    QTest::newRow("no file: the server decides") << none << "reset;load;server 1 1 1"
                                                 << "T:low/1 S:low/1 " + base;
    // Local and server levels run on different scales: local 2 means low, while server 2 means
    // high. The teacher stays low/0 even on stage, and the student, with no local level, takes
    // high/1 from the server.
    QTest::newRow("local teacher 2 beats the server") << "[performace]\nteacherLevel=2\n"
                                                      << "reset;load;server 2 2 2;up 1"
                                                      << "T:low/0 S:high/1 " + base;
    // The different letter case of group and key is deliberate: they must still be found. If they
    // were not, the server's down level 1 would give low/1.
    QTest::newRow("local teacher 1 is high") << "[Performace]\nTEACHERLEVEL=1\n"
                                             << "reset;load;server 1 1 0"
                                             << "T:high/0 S:high/0 " + base;
    QTest::newRow("local student 1 high, 3 low") << "[performace]\nstudentLevel=3\n"
                                                 << "reset;load;server 0 0 2"
                                                 << "T:high/0 S:low/0 " + base;
    // Off stage, the down level 1 first gives low/1. Going on stage switches to the up level 2 and
    // so to high/1, without another server call.
    QTest::newRow("teacher on stage takes the up level") << none << "reset;server 2 1 0;up 1"
                                                         << "T:high/1 S:high/0 " + base;
    QTest::newRow("teacher off stage takes the down level") << none << "reset;server 2 1 0;up 1;up 0"
                                                            << "T:low/1 S:high/0 " + base;
    // The second call's up level 2 must have no effect because the teacher is off stage, and its
    // down level 0 leaves low/1 from the first call.
    QTest::newRow("down level 0 keeps the earlier decision") << none << "reset;server 1 1 0;server 2 0 0"
                                                             << "T:low/1 S:high/0 " + base;
    // Reason 1 is what shows the decision was kept: a fall back to the reset state would also read
    // high, but with reason 0.
    QTest::newRow("up level 0 keeps the earlier decision") << none << "reset;server 0 2 0;up 1"
                                                           << "T:high/1 S:high/0 " + base;
    QTest::newRow("level 0 after a reset keeps the reset values")
        << none << "reset;server 1 1 1;reset;server 0 0 0"
        << "T:high/0 S:high/0 " + base;
    QTest::newRow("student 1 from the server is low") << none << "reset;server 0 0 1"
                                                      << "T:high/0 S:low/1 " + base;
    QTest::newRow("student 3 from the server is low") << none << "reset;server 0 0 3"
                                                      << "T:high/0 S:low/1 " + base;
    QTest::newRow("student 0 keeps the earlier decision") << none << "reset;server 0 0 1;server 0 0 0"
                                                          << "T:high/0 S:low/1 " + base;
    QTest::newRow("profile before any reset changes nothing") << none << "profile 320 240 10 300"
                                                              << "T:high/0 S:high/0 P:none";
    QTest::newRow("profile after a reset replaces all four") << none << "reset;profile 1280 720 30 2000"
                                                             << "T:high/0 S:high/0 P:1280x720@30/2000";
    QTest::newRow("a reset restores the profile") << none << "reset;profile 1280 720 30 2000;reset"
                                                  << "T:high/0 S:high/0 " + base;
}

void TestStreamTypePolicy::decisions()
{
    QFETCH(QString, ini);
    QFETCH(QString, script);
    QFETCH(QString, expected);
    // Only scripts that load need the configuration file, so the others run in this process. An
    // ini text in a row without "load" would be ignored.
    if (!script.contains("load")) {
        StreamTypePolicy policy;
        QCOMPARE(runScript(policy, script), expected);
        return;
    }
    // The local levels come from the file beside the running program.
    TempProgramDir program("tst_streamtypepolicy");
    QVERIFY(program.isValid());
    if (!ini.isNull())
        QVERIFY(program.writeFile("config/interface.ini", ini.toUtf8()));
    QProcess child;
    // The script travels as one list element, so its spaces and semicolons arrive intact in
    // argv[2] and main() sees exactly three arguments.
    child.start(program.program(), { "--child", script });
    // Also fails if the child could not be started or runs longer than 30 seconds.
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(), expected);
}

int main(int argc, char **argv)
{
    // Checked before QTest::qExec, which would reject --child as an unknown option. This route
    // also returns before the application object below is made, since childMain() creates its own
    // and a process may have only one.
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
        return childMain(argc, argv);
    QCoreApplication app(argc, argv);
    TestStreamTypePolicy test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_streamtypepolicy.moc"
