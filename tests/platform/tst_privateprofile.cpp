/*
 * Checks the reading of ini values by section and key, and the paths derived from the program's
 * own folder. One small ini file is written before the first test, and the later tests only read
 * it through the shared path. The table test asks for each value both as text and as a number,
 * with defaults that differ from the values in the file.
 */
#include "ModulePath.h"
#include "PrivateProfile.h"

#include <QTemporaryDir>
#include <QtTest>

class TestPrivateProfile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath("interface.ini").toStdString();
        QFile f(QString::fromStdString(m_path));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The byte order mark and the comment must not hide the first section. Domain occurs
        // twice, in different case, and the first one counts. The last section ends its lines with
        // CRLF, and the carriage return must not become part of a value.
        f.write("\xEF\xBB\xBF; comment\n"
                "[Region]\n"
                "  Domain = http://127.0.0.1:8080  \n"
                "test=1\n"
                "develop=-2x\n"
                "empty=\n"
                "quoted=\"a b\"\n"
                "word=abc\n"
                "domain=second\n"
                "[log]\r\n"
                "level=4\r\n");
    }

    // A key that exists but does not start with digits gives 0, while a missing key or section
    // gives the default 77. Reading stops at the first character that is no digit, so "-2x" gives
    // -2.
    void values_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::newRow("case and spaces") << "region"
                                         << "DOMAIN"
                                         << "http://127.0.0.1:8080" << 0;
        QTest::newRow("integer") << "REGION"
                                 << "test"
                                 << "1" << 1;
        QTest::newRow("negative leading integer") << "region"
                                                  << "develop"
                                                  << "-2x" << -2;
        QTest::newRow("empty value") << "region"
                                     << "empty"
                                     << "" << 0;
        QTest::newRow("quotes removed") << "region"
                                        << "quoted"
                                        << "a b" << 0;
        QTest::newRow("no digits") << "region"
                                   << "word"
                                   << "abc" << 0;
        QTest::newRow("CRLF lines") << "log"
                                    << "level"
                                    << "4" << 4;
        QTest::newRow("missing key") << "region"
                                     << "nothing"
                                     << "dflt" << 77;
        QTest::newRow("missing section") << "none"
                                         << "domain"
                                         << "dflt" << 77;
    }

    void values()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(int, number);
        QCOMPARE(QString::fromStdString(winapi::GetPrivateProfileString(section.toStdString(),
                                                                        key.toStdString(), "dflt", m_path)),
                 text);
        QCOMPARE(winapi::GetPrivateProfileInt(section.toStdString(), key.toStdString(), 77, m_path), number);
    }

    void missingFileGivesDefaults()
    {
        const std::string none = m_dir.filePath("none.ini").toStdString();
        QCOMPARE(winapi::GetPrivateProfileInt("log", "level", 2, none), 2);
        QCOMPARE(winapi::GetPrivateProfileString("region", "domain", "d", none), std::string("d"));
        QVERIFY(!winapi::HasPrivateProfileKey("region", "domain", none));
        // A key with an empty value still counts as present.
        QVERIFY(winapi::HasPrivateProfileKey("region", "empty", m_path));
    }

    void maxLengthCuts()
    {
        // The limit counts characters of the result: 4 leaves "http" of the whole address.
        QCOMPARE(winapi::GetPrivateProfileString("region", "domain", "", m_path, 4), std::string("http"));
    }

    void programDirectoryIsThisExecutablesFolder()
    {
        const QString dir = QString::fromStdString(winapi::GetProgramDirectory());
        // The folder comes with its trailing slash, so a relative path can be appended directly.
        QCOMPARE(dir, QCoreApplication::applicationDirPath() + "/");
        QCOMPARE(QString::fromStdString(winapi::GetInterfaceIniPath()), dir + "config/interface.ini");
    }

private:
    // Deletes the folder and the ini file when the test object is destroyed.
    QTemporaryDir m_dir;
    std::string m_path;
};

// Provides a QCoreApplication, which applicationDirPath needs.
QTEST_GUILESS_MAIN(TestPrivateProfile)
#include "tst_privateprofile.moc"
