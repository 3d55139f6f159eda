// The download request model: sources read from the servers' JSON, and the
// defaults of requests and addresses.

#include "DownloadManager/DownloadResource.h"

#include <QtTest>

class TestDownloadModel : public QObject
{
    Q_OBJECT
private slots:
    void sourceFromJson_data();
    void sourceFromJson();
    void defaults();
};

void TestDownloadModel::sourceFromJson_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("md5");
    QTest::addColumn<QStringList>("urls"); // "url frequency minSpeed"
    QTest::newRow("upper-case MD5, address without limits") << R"({"md5":"ABCDEF","urls":[{"url":"u1"}]})"
                                                            << "abcdef" << QStringList { "u1 0 0" };
    QTest::newRow("addresses in order with limits")
        << R"({"md5":"a1","urls":[{"url":"u1","frequency":10,"minSpeed":50},{"url":"u2","frequency":3.9}]})"
        << "a1" << QStringList { "u1 10 50", "u2 3 0" };
    QTest::newRow("not an object") << R"(["md5","x"])"
                                   << "" << QStringList();
    QTest::newRow("not JSON") << "md5=x"
                              << "" << QStringList();
    QTest::newRow("no urls") << R"({"md5":"x"})"
                             << "x" << QStringList();
    QTest::newRow("wrong types")
        << R"({"md5":123,"urls":[{"url":5,"frequency":"10","minSpeed":true},"u3",null]})"
        << "" << QStringList { " 0 0", " 0 0", " 0 0" };
    QTest::newRow("urls as an object") << R"({"md5":"x","urls":{"url":"u"}})"
                                       << "x" << QStringList();
    QTest::newRow("limits beyond int") << R"({"urls":[{"url":"u","frequency":1e20,"minSpeed":-1e20}]})"
                                       << "" << QStringList { "u 0 0" };
}

void TestDownloadModel::sourceFromJson()
{
    QFETCH(QString, json);
    QFETCH(QString, md5);
    QFETCH(QStringList, urls);
    DownloadSource source;
    // Earlier contents never survive a call.
    source.fromJson(R"({"md5":"old","urls":[{"url":"old1"},{"url":"old2"}]})");
    source.fromJson(json);
    QCOMPARE(source.md5, md5);
    QStringList got;
    for (const DownloadUrl &url : source.urls)
        got << QString("%1 %2 %3").arg(url.url).arg(url.frequency).arg(url.minSpeed);
    QCOMPARE(got, urls);
}

void TestDownloadModel::defaults()
{
    const DownloadResource resource;
    QVERIFY(resource.needExtract);
    QVERIFY(!resource.cleanBeforeExtract);
    QVERIFY(resource.needRecord);
    QVERIFY(resource.continueOnExtractError);
    QVERIFY(resource.resourceKey.isEmpty());
    QCOMPARE(int(resource.resourceType), 0);
    QVERIFY(resource.downloadInfos.isEmpty());

    const DownloadUrl url;
    QCOMPARE(url.frequency, 10);
    QCOMPARE(url.minSpeed, 500);

    const DownloadInfo info;
    QVERIFY(!info.checkFlag);
    QVERIFY(info.checkMd5.isEmpty());
    QVERIFY(info.checkRules.isEmpty());
}

QTEST_GUILESS_MAIN(TestDownloadModel)
#include "tst_downloadmodel.moc"
