// The test process's own folders (TestEnv::prepareProcess): every suite has
// its XDG folders and TMPDIR to itself, the programs it starts share them,
// and another test process gets its own, removed when it exits.
#include "TestEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <sys/stat.h>

namespace {
const char *const kVariables[] = { "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME",
                                   "XDG_RUNTIME_DIR", "TMPDIR",         "TOVREL_TEST_FOLDER" };

// The variables as a copy of this suite started with `env` sees them.
QStringList childView(const QProcessEnvironment &env)
{
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), { "--print-env" });
    if (!child.waitForFinished(30000) || child.exitCode() != 0)
        return {};
    return QString::fromUtf8(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

QStringList ownView()
{
    QStringList out;
    for (const char *name : kVariables)
        out << qEnvironmentVariable(name);
    return out;
}
} // namespace

class TestTestEnv : public QObject
{
    Q_OBJECT

private slots:
    void foldersOfItsOwn()
    {
        const QString root = TestEnv::processFolder();
        QVERIFY(!root.isEmpty());
        QVERIFY(QFileInfo(root).isDir());
        QSet<QString> seen;
        for (const char *name : kVariables) {
            if (qstrcmp(name, "TOVREL_TEST_FOLDER") == 0)
                continue;
            const QString path = qEnvironmentVariable(name);
            QVERIFY2(QFileInfo(path).isDir(), name);
            QCOMPARE(QFileInfo(path).absolutePath(), root);
            seen.insert(path);
        }
        QCOMPARE(seen.size(), 5);
        struct stat info;
        QCOMPARE(::stat(qPrintable(qEnvironmentVariable("XDG_RUNTIME_DIR")), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0700u);

        // What the client's code asks Qt for lies in them.
        QCOMPARE(QDir::tempPath(), qEnvironmentVariable("TMPDIR"));
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                 qEnvironmentVariable("XDG_CONFIG_HOME"));
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation),
                 qEnvironmentVariable("XDG_CACHE_HOME"));
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                 qEnvironmentVariable("XDG_DATA_HOME"));
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation),
                 qEnvironmentVariable("XDG_RUNTIME_DIR"));
        QVERIFY(QTemporaryDir().path().startsWith(root + "/tmp/"));
    }

    void startedProgramsShareThem()
    {
        QCOMPARE(childView(QProcessEnvironment::systemEnvironment()), ownView());
    }

    void anotherTestProcessHasItsOwn()
    {
        // As ctest starts a suite: nothing names a prepared folder yet.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("TOVREL_TEST_FOLDER");
        const QStringList other = childView(env);
        QCOMPARE(other.size(), 6);
        const QString otherRoot = other.last();
        QVERIFY(otherRoot != TestEnv::processFolder());
        for (int i = 0; i < 5; ++i)
            QCOMPARE(QFileInfo(other[i]).absolutePath(), otherRoot);
        QVERIFY2(!QFileInfo::exists(otherRoot), qPrintable(otherRoot + " is left behind"));
    }
};

int main(int argc, char **argv)
{
    if (argc == 2 && qstrcmp(argv[1], "--print-env") == 0) {
        for (const char *name : kVariables)
            printf("%s\n", qgetenv(name).constData());
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestTestEnv test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_testenv.moc"
