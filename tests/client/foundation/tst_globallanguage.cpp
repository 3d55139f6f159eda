/*
 * Checks a key-to-text table that takes its texts from the translator installed in the process and
 * falls back to the key itself. Qt Test runs the slots in declaration order, and the translator
 * left by one case is the starting point of the next. The Chinese file is installed by
 * chineseTexts, and the cases after it rely on that. Adding or moving a slot can therefore change
 * what another one sees.
 */
#include "common/CGlobalLanguage.h"

#include <QCoreApplication>
#include <QFile>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

// The language table over the compiled-in translation. The translator is
// process-wide, so the cases run in order: nothing installed, the English
// file asked for, then the Chinese file.
class TestGlobalLanguage : public QObject
{
    Q_OBJECT
private slots:
    void withoutTranslatorEveryKeyIsItself();
    void fileByUserKind_data();
    void fileByUserKind();
    void englishFileIsNotShipped();
    void chineseTexts_data();
    void chineseTexts();
    void chineseFileCoversTheTable();
    void tableIsFilledOnceOnly();
    void concurrentFirstLookups();
};

void TestGlobalLanguage::withoutTranslatorEveryKeyIsItself()
{
    CGlobalLanguage table;
    const QStringList keys = CGlobalLanguage::keys();
    // The exact count also keeps the loop below from passing on an empty list.
    QCOMPARE(keys.size(), 53);
    for (const QString &key : keys)
        QCOMPARE(table.GetTranslationStr(key), key);
}

void TestGlobalLanguage::fileByUserKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("file");
    QTest::newRow("teacher") << 0 << ":/Qml/corvale_en.qm";
    QTest::newRow("student") << 1 << ":/Qml/corvale_zh.qm";
    QTest::newRow("support") << 2 << ":/Qml/corvale_zh.qm";
    QTest::newRow("record") << 3 << ":/Qml/corvale_zh.qm";
}

void TestGlobalLanguage::fileByUserKind()
{
    QFETCH(int, kind);
    QFETCH(QString, file);
    QCOMPARE(CGlobalLanguage::translationFile(kind), file);
}

void TestGlobalLanguage::englishFileIsNotShipped()
{
    // The teacher's file is asked for but the client carries none: the load
    // fails and every key reads as itself.
    QVERIFY(!CGlobalLanguage::installTranslation(0));
    // The compiled-in resources are present, so the failed load above is not caused by a missing
    // bundle.
    QVERIFY(QFile::exists(":/Qml/corvale_zh.qm"));
    CGlobalLanguage table;
    QCOMPARE(table.GetTranslationStr("IDS_NET_OUTLINE"), QString("IDS_NET_OUTLINE"));
}

void TestGlobalLanguage::chineseTexts_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("text") << "IDS_NET_OUTLINE" << QString::fromUtf8("网络已断开，请检查网络");
    QTest::newRow("product") << "IDS_PRODUCT"
                             << "Tovrel";
    QTest::newRow("placeholder kept")
        << "IDS_CLASSTIPS_STU_MUTE" << QString::fromUtf8("关闭后将听不到 %1 的声音，确认关闭吗？");
    QTest::newRow("last key") << "IDS_JOINCLASS_UNZIP_FAILED" << QString::fromUtf8("课件解压失败，请重试");
    // This key is in the table but has no text, the next is not in the table; both come back
    // unchanged.
    QTest::newRow("no text") << "IDS_OUTLINECLASS_CANCEL"
                             << "IDS_OUTLINECLASS_CANCEL";
    QTest::newRow("not in table") << "IDS_OUTLINECLASS_TOKEN"
                                  << "IDS_OUTLINECLASS_TOKEN";
    QTest::newRow("empty key") << ""
                               << "";
}

void TestGlobalLanguage::chineseTexts()
{
    // A function-local static, so the install runs for the first data row and the later rows reuse
    // its result.
    static bool installed = CGlobalLanguage::installTranslation(1);
    QVERIFY(installed);
    QFETCH(QString, key);
    QFETCH(QString, text);
    CGlobalLanguage table;
    QCOMPARE(table.GetTranslationStr(key), text);
}

void TestGlobalLanguage::chineseFileCoversTheTable()
{
    // With these seven in the table of 53, 46 keys must have a text that differs from the key. A
    // translation added for one of the seven fails here until it leaves the list.
    const QStringList untranslated
        = { "IDS_OUTLINECLASS_CANCEL",      "IDS_OUTLINECLASS_STATE",   "IDS_OUTLINECLASS_TASKBAR",
            "IDS_OUTLINECLASS_NORMAL",      "IDS_OUTLINECLASS_RESTART", "IDS_OUTLINECLASS_PREVIEW",
            "IDS_OUTLINECLASS_LEAVECHANNEL" };
    CGlobalLanguage table;
    for (const QString &key : CGlobalLanguage::keys()) {
        const QString text = table.GetTranslationStr(key);
        if (untranslated.contains(key))
            QCOMPARE(text, key);
        else
            QVERIFY2(text != key, qPrintable(key));
    }
}

void TestGlobalLanguage::tableIsFilledOnceOnly()
{
    CGlobalLanguage table;
    QCOMPARE(table.GetTranslationStr("IDS_LOGIN"), QString::fromUtf8("登陆中"));
    // A translator installed after the first lookup changes nothing.
    QVERIFY(!CGlobalLanguage::installTranslation(0));
    QCOMPARE(table.GetTranslationStr("IDS_LOGIN"), QString::fromUtf8("登陆中"));
    // A fresh object fills itself now and finds no text, which shows that the failed install also
    // took the Chinese translator away.
    QCOMPARE(CGlobalLanguage().GetTranslationStr("IDS_LOGIN"), QString("IDS_LOGIN"));
    // Puts the Chinese file back for the next case, which expects its text.
    QVERIFY(CGlobalLanguage::installTranslation(1));
}

void TestGlobalLanguage::concurrentFirstLookups()
{
    // Threads released together all make the first lookup of one table.
    for (int round = 0; round < 20; ++round) {
        CGlobalLanguage table;
        std::atomic<bool> go { false };
        // One slot for each thread, so the results need no lock.
        QVector<QString> texts(8);
        std::vector<std::thread> threads;
        for (int i = 0; i < texts.size(); ++i) {
            threads.emplace_back([&, i] {
                while (!go)
                    std::this_thread::yield();
                texts[i] = table.GetTranslationStr("IDS_LOGIN_TIMEOUT");
            });
        }
        go = true;
        // Joined before the checks: a failing QCOMPARE returns at once, and destroying a
        // std::thread that is still joinable ends the process.
        for (std::thread &t : threads)
            t.join();
        for (const QString &text : texts)
            QCOMPARE(text, QString::fromUtf8("登录超时，请重试"));
    }
}

QTEST_GUILESS_MAIN(TestGlobalLanguage)
#include "tst_globallanguage.moc"
