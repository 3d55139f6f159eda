// The download request model: sources read from the servers' JSON, the
// defaults of requests and addresses, and the conversion of outside numbers
// to integers.

#include "DownloadManager/DownloadResource.h"
#include "DownloadManager/JsonRead.h"

#include <QtTest>

#include <cmath>
#include <limits>

// Checks DownloadSource::fromJson, the default-constructed request types and the JsonRead number
// conversions by direct calls, with no server or file involved. Qt Test pairs a slot with the
// _data function of the same name: the table is built first, then the slot runs once per row and
// takes its columns with QFETCH. The defaults have no table and run once. No state is kept in the
// class, so a row can be run alone.
class TestDownloadModel : public QObject
{
    Q_OBJECT
private slots:
    void sourceFromJson_data();
    void sourceFromJson();
    void defaults();
    void integerConversion_data();
    void integerConversion();
};

// A limit missing from the JSON is expected as 0, not as the 10 and 500 that a default-built
// DownloadUrl carries, so {"url":"u1"} gives "u1 0 0".
void TestDownloadModel::sourceFromJson_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("md5");
    QTest::addColumn<QStringList>("urls"); // "url frequency minSpeed"
    QTest::newRow("upper-case MD5, address without limits") << R"({"md5":"ABCDEF","urls":[{"url":"u1"}]})"
                                                            << "abcdef" << QStringList { "u1 0 0" };
    // A fractional limit is cut, not rounded: 3.9 becomes 3.
    QTest::newRow("addresses in order with limits")
        << R"({"md5":"a1","urls":[{"url":"u1","frequency":10,"minSpeed":50},{"url":"u2","frequency":3.9}]})"
        << "a1" << QStringList { "u1 10 50", "u2 3 0" };
    QTest::newRow("not an object") << R"(["md5","x"])"
                                   << "" << QStringList();
    QTest::newRow("not JSON") << "md5=x"
                              << "" << QStringList();
    QTest::newRow("no urls") << R"({"md5":"x"})"
                             << "x" << QStringList();
    // A malformed element still takes its place in the list: the object with wrong types, the bare
    // string and the null give three entries with an empty address and zero limits.
    QTest::newRow("wrong types")
        << R"({"md5":123,"urls":[{"url":5,"frequency":"10","minSpeed":true},"u3",null]})"
        << "" << QStringList { " 0 0", " 0 0", " 0 0" };
    QTest::newRow("urls as an object") << R"({"md5":"x","urls":{"url":"u"}})"
                                       << "x" << QStringList();
    // 1e20 is not clamped to the largest int here; an out-of-range limit falls back to 0, the same
    // as a missing one.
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
    // Flattening each address to one string lets a single comparison cover the count, the order
    // and all three fields.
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

    // These values belong to an address built in code; fromJson replaces them with 0 when the JSON
    // gives no limits.
    const DownloadUrl url;
    QCOMPARE(url.frequency, 10);
    QCOMPARE(url.minSpeed, 500);

    const DownloadInfo info;
    QVERIFY(!info.checkFlag);
    QVERIFY(info.checkMd5.isEmpty());
    QVERIFY(info.checkRules.isEmpty());
}

// Out-of-range numbers clamp to the nearest limit and report that they do not fit; NaN has no
// nearest limit and gives 0.
void TestDownloadModel::integerConversion_data()
{
    QTest::addColumn<double>("number");
    QTest::addColumn<int>("asInt");
    QTest::addColumn<bool>("fitsInt");
    QTest::addColumn<qint64>("asInt64");
    QTest::addColumn<bool>("fitsInt64");
    const int intMax = std::numeric_limits<int>::max(), intMin = std::numeric_limits<int>::min();
    const qint64 max64 = std::numeric_limits<qint64>::max(), min64 = std::numeric_limits<qint64>::min();
    QTest::newRow("1e30") << 1e30 << intMax << false << max64 << false;
    QTest::newRow("-1e30") << -1e30 << intMin << false << min64 << false;
    // The fraction is dropped before the range is judged, so 2147483647.9 becomes 2147483647 and
    // still fits.
    QTest::newRow("fraction below 2^31") << 2147483647.9 << intMax << true << qint64(intMax) << true;
    QTest::newRow("2^31") << 2147483648.0 << intMax << false << qint64(2147483648) << true;
    QTest::newRow("-2^31 and a fraction") << -2147483648.9 << intMin << true << qint64(intMin) << true;
    // The largest qint64 is 2^63 - 1, which a double cannot hold exactly and rounds up to 2^63. A
    // bound test written as "not greater than max" would therefore let this number through. Its
    // negative in the next row is exactly the smallest qint64 and does fit.
    QTest::newRow("2^63") << 9223372036854775808.0 << intMax << false << max64 << false;
    QTest::newRow("-2^63") << -9223372036854775808.0 << intMin << false << min64 << true;
    QTest::newRow("-0.5") << -0.5 << 0 << true << qint64(0) << true;
    QTest::newRow("NaN") << std::nan("") << 0 << false << qint64(0) << false;
    QTest::newRow("infinity") << HUGE_VAL << intMax << false << max64 << false;
}

void TestDownloadModel::integerConversion()
{
    QFETCH(double, number);
    QFETCH(int, asInt);
    QFETCH(bool, fitsInt);
    QFETCH(qint64, asInt64);
    QFETCH(bool, fitsInt64);
    // The flag starts as the opposite of the expected answer, so a conversion that forgot to write
    // it would fail the check.
    bool fits = !fitsInt;
    QCOMPARE(JsonRead::toInteger<int>(number, &fits), asInt);
    QCOMPARE(fits, fitsInt);
    fits = !fitsInt64;
    QCOMPARE(JsonRead::toInteger<qint64>(number, &fits), asInt64);
    QCOMPARE(fits, fitsInt64);
    // Member reads give their fallback for a number out of range.
    QCOMPARE(JsonRead::toInt(QJsonValue(number), -7), fitsInt ? asInt : -7);
    // No row expects -7 as a converted value, so a clamped result returned in place of the
    // fallback would show.
    QCOMPARE(JsonRead::toInt64(QJsonValue(number), -7), fitsInt64 ? asInt64 : -7);
}

QTEST_GUILESS_MAIN(TestDownloadModel)
#include "tst_downloadmodel.moc"
