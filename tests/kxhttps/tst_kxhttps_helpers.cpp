// The library's shared helpers: text conversion, bounded formatting, folder
// creation and the masking of secrets in log lines.
#include "KXHelpers.h"
#include "KXLogMask.h"
#include "KXQuery.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace kxHttp;

// Pins the exact output of the shared helpers for normal, malformed and boundary input. The
// conversion and masking tests are tables: a slot ending in _data supplies the rows and its
// partner runs each row through one helper. The remaining slots check round trips, cut-off
// formatting, folder creation and query encoding directly. No server is involved and the slots
// share no members, so each can run alone.
class TestKxHttpsHelpers : public QObject
{
    Q_OBJECT

private slots:
    void utf8ToWide_data();
    void utf8ToWide();
    void wideToUtf8_data();
    void wideToUtf8();
    void roundTripAllPlanes();
    void formatStringIsCut();
    void createDirectories();
    void maskSecrets_data();
    void maskSecrets();
    void percentEncode();
};

void TestKxHttpsHelpers::utf8ToWide_data()
{
    QTest::addColumn<QByteArray>("utf8");
    // Expected text is listed as numeric code points, so a failure shows which value differs even
    // where a character cannot be printed.
    QTest::addColumn<QVector<uint>>("codePoints");
    QTest::newRow("empty") << QByteArray() << QVector<uint>();
    QTest::newRow("ascii") << QByteArray("ab") << QVector<uint> { 'a', 'b' };
    QTest::newRow("chinese") << QByteArray("成功") << QVector<uint> { 0x6210, 0x529F };
    // Expects one element for U+1F600, so the test relies on a wchar_t wide enough for a whole
    // code point, not on surrogate pairs.
    QTest::newRow("emoji beyond BMP") << QByteArray("\xF0\x9F\x98\x80") << QVector<uint> { 0x1F600 };
    QTest::newRow("last code point") << QByteArray("\xF4\x8F\xBF\xBF") << QVector<uint> { 0x10FFFF };
    // The literal is split because a hex escape takes every hex digit that follows: "\x80b" would
    // be read as one escape.
    QTest::newRow("stray continuation") << QByteArray("a\x80"
                                                      "b")
                                        << QVector<uint> { 'a', 0xFFFD, 'b' };
    // E6 announces three bytes but only two are there; the whole fragment gives a single U+FFFD,
    // not one for each byte.
    QTest::newRow("truncated sequence") << QByteArray("\xE6\x88") << QVector<uint> { 0xFFFD };
    // C0 AF is a two-byte spelling of '/' (0x2F), which UTF-8 forbids. It must not decode to a
    // slash.
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << QVector<uint> { 0xFFFD };
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << QVector<uint> { 0xFFFD };
    // These bytes would decode to 0x110000, one past the last code point accepted in the row above
    // for F4 8F BF BF.
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << QVector<uint> { 0xFFFD };
}

void TestKxHttpsHelpers::utf8ToWide()
{
    QFETCH(QByteArray, utf8);
    QFETCH(QVector<uint>, codePoints);
    const std::wstring wide = Utf8ToWide(utf8.toStdString());
    QVector<uint> got;
    for (wchar_t c : wide)
        got << static_cast<uint>(c);
    QCOMPARE(got, codePoints);
}

void TestKxHttpsHelpers::wideToUtf8_data()
{
    QTest::addColumn<QVector<uint>>("codePoints");
    QTest::addColumn<QByteArray>("utf8");
    QTest::newRow("empty") << QVector<uint>() << QByteArray();
    QTest::newRow("mixed") << QVector<uint> { 'A', 0xE9, 0x6210, 0x1F600 }
                           << QByteArray("A\xC3\xA9成\xF0\x9F\x98\x80");
    // EF BF BD is U+FFFD in UTF-8, so values that are not valid characters are replaced, not
    // dropped.
    QTest::newRow("lone surrogate") << QVector<uint> { 0xD83D } << QByteArray("\xEF\xBF\xBD");
    QTest::newRow("beyond U+10FFFF") << QVector<uint> { 0x110000 } << QByteArray("\xEF\xBF\xBD");
}

void TestKxHttpsHelpers::wideToUtf8()
{
    QFETCH(QVector<uint>, codePoints);
    QFETCH(QByteArray, utf8);
    std::wstring wide;
    for (uint c : codePoints)
        wide.push_back(static_cast<wchar_t>(c));
    QCOMPARE(QByteArray::fromStdString(WideToUtf8(wide)), utf8);
}

void TestKxHttpsHelpers::roundTripAllPlanes()
{
    // Every scalar value survives both conversions.
    std::wstring wide;
    // Takes each value below 0x3000, which covers the changes from one to two bytes (0x80) and
    // from two to three (0x800), then every 97th value up to the last plane.
    for (uint32_t cp = 1; cp <= 0x10FFFF; cp += (cp < 0x3000 ? 1 : 97)) {
        // Surrogates are not characters on their own and would come back as U+FFFD, so the round
        // trip could not match.
        if (cp >= 0xD800 && cp <= 0xDFFF)
            continue;
        wide.push_back(static_cast<wchar_t>(cp));
    }
    const std::string utf8 = WideToUtf8(wide);
    // Qt's decoder acts as an independent judge: if both helpers made matching mistakes, the round
    // trip alone would still pass. Counting in UTF-32 gives one unit for each code point.
    QCOMPARE(QString::fromStdString(utf8).toStdU32String().size(), wide.size());
    QVERIFY(Utf8ToWide(utf8) == wide);
}

void TestKxHttpsHelpers::formatStringIsCut()
{
    // With the two brackets the full text would be 3002 characters. The result stops at 2048, so
    // the start is kept and the closing bracket is lost.
    const std::string longText(3000, 'x');
    const std::string line = FormatString("[%s]", longText.c_str());
    QCOMPARE(line.size(), size_t(2048));
    QCOMPARE(line.front(), '[');
    QCOMPARE(FormatString("%d-%s", 7, "a"), std::string("7-a"));
}

void TestKxHttpsHelpers::createDirectories()
{
    QTemporaryDir tmp;
    const QString root = tmp.path();
    // The trailing slash makes "c" a folder; without it the last part would be taken for a file
    // name, as in the next case.
    CreateDirectories((root + "/a/b/c/").toStdWString());
    QVERIFY(QFileInfo(root + "/a/b/c").isDir());

    // A file path: only its folders.
    CreateDirectories((root + "/d/e/file.zip").toStdWString());
    QVERIFY(QFileInfo(root + "/d/e").isDir());
    QVERIFY(!QFileInfo::exists(root + "/d/e/file.zip"));

    // No separator: nothing (relative to the working folder).
    const QString before = QDir::currentPath();
    // A bare name is relative, so the working folder moves into the temporary one, where a wrongly
    // created folder would be found.
    QDir::setCurrent(root);
    CreateDirectories(L"plainname");
    QVERIFY(!QFileInfo::exists(root + "/plainname"));
    // Goes back before tmp is destroyed and its folder deleted, so later code does not run in a
    // folder that is gone.
    QDir::setCurrent(before);
}

void TestKxHttpsHelpers::maskSecrets_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("masked");
    // The mask has the same length whatever the value, so a log line does not reveal how long the
    // secret was. Neighbouring fields stay readable.
    QTest::newRow("json token") << QByteArray(R"({"code":0,"result":{"passToken":"abc","userId":5}})")
                                << QByteArray(
                                       R"({"code":0,"result":{"passToken":"************","userId":5}})");
    QTest::newRow("names ending in Token/token")
        << QByteArray(R"({"rtcToken": "r1", "serviceToken":"s1","token" : "t1","classtoken":"c1"})")
        << QByteArray(
               R"({"rtcToken": "************", "serviceToken":"************","token" : "************","classtoken":"************"})");
    // A bare number is replaced without adding quotes, so the masked line is meant for reading and
    // is no longer valid JSON.
    QTest::newRow("numeric token") << QByteArray(R"({"token":12345,"a":1})")
                                   << QByteArray(R"({"token":************,"a":1})");
    QTest::newRow("passwords") << QByteArray(R"({"password":"p1","newPassword":"p2"})")
                               << QByteArray(R"({"password":"************","newPassword":"************"})");
    // Inside a JSON string the quotes carry a backslash; the value ends at the next escaped quote,
    // and the backslashes stay in place.
    QTest::newRow("escaped json in a text")
        << QByteArray(R"({"body":"{\"passToken\":\"abc\",\"x\":1}"})")
        << QByteArray(R"({"body":"{\"passToken\":\"************\",\"x\":1}"})");
    // In name=value text the value ends at a semicolon here and at an ampersand in the form row
    // below.
    QTest::newRow("cookie") << QByteArray("userId=5;passToken=abc;")
                            << QByteArray("userId=5;passToken=************;");
    QTest::newRow("form") << QByteArray("phone=138&password=pw1&areaCode=86")
                          << QByteArray("phone=138&password=************&areaCode=86");
    // An object value is replaced as a whole, up to its matching brace; masking only the first
    // inner string would leave parts of it in the log.
    QTest::newRow("structured value") << QByteArray(R"({"password":{"value":"pw","size":2},"ok":1})")
                                      << QByteArray(R"({"password":************,"ok":1})");
    // The escaped quote does not end the value. Stopping there would leave the b of the secret
    // visible.
    QTest::newRow("escaped quote inside value")
        << QByteArray(R"({"token":"a\"b","n":1})") << QByteArray(R"({"token":"************","n":1})");
    // Ordinary literals are used here so that \n is a real line break; in a raw string it would be
    // a backslash and a letter.
    QTest::newRow("line break after the colon")
        << QByteArray("{\"passToken\":\n \"SECRET\"}") << QByteArray("{\"passToken\":\n \"************\"}");
    QTest::newRow("line break before the colon")
        << QByteArray("{\"passToken\"\n: \"SECRET\"}") << QByteArray("{\"passToken\"\n: \"************\"}");
    QTest::newRow("CR LF after the colon")
        << QByteArray("{\"token\":\r\n\"SECRET\"}") << QByteArray("{\"token\":\r\n\"************\"}");
    QTest::newRow("tabs and line breaks around a number")
        << QByteArray("{\"token\"\t\r\n:\n\t12345}") << QByteArray("{\"token\"\t\r\n:\n\t************}");
    QTest::newRow("\\u escape in the name") << QByteArray(R"({"pass\u0054oken":"SECRET","a":1})")
                                            << QByteArray(R"({"pass\u0054oken":"************","a":1})");
    QTest::newRow("name wholly \\u escaped")
        << QByteArray(R"({"\u0074\u006F\u006b\u0065\u006e" : "SECRET"})")
        << QByteArray(R"({"\u0074\u006F\u006b\u0065\u006e" : "************"})");
    QTest::newRow("\\u escape in a password name")
        << QByteArray(R"({"new\u0050assword":"pw"})") << QByteArray(R"({"new\u0050assword":"************"})");
    // In this raw string the line breaks are the two characters \n, and the name escape has a
    // doubled backslash, as in JSON nested in a JSON string.
    QTest::newRow("escaped json: line break and \\u escape in the name")
        << QByteArray(R"({"body":"{\"passToken\":\n\"abc\",\"pass\\u0054oken\" :\r\n\"def\"}"})")
        << QByteArray(
               R"({"body":"{\"passToken\":\n\"************\",\"pass\\u0054oken\" :\r\n\"************\"}"})");
    // The names decode to "tokens" and "code". An escape in a name is no reason to mask; the
    // decoded name decides.
    QTest::newRow("\\u escaped name that is no secret")
        << QByteArray(R"({"\u0074okens":"x","co\u0064e":"1234"})")
        << QByteArray(R"({"\u0074okens":"x","co\u0064e":"1234"})");
    // "tokens" and "tokenize" contain "token" but do not end in it, so their values stay.
    QTest::newRow("nothing secret") << QByteArray(R"({"tokens":"x","code":"1234","tokenize":2})")
                                    << QByteArray(R"({"tokens":"x","code":"1234","tokenize":2})");
}

void TestKxHttpsHelpers::maskSecrets()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, masked);
    QCOMPARE(QByteArray::fromStdString(MaskSecrets(text.toStdString())), masked);
}

void TestKxHttpsHelpers::percentEncode()
{
    QCOMPARE(PercentEncode("aZ09-._~"), std::string("aZ09-._~"));
    // Encoding works on UTF-8 bytes with upper-case hex digits: é becomes the two bytes C3 A9, and
    // a space becomes %20, not a plus sign.
    QCOMPARE(PercentEncode("a b+&=/?%é"), std::string("a%20b%2B%26%3D%2F%3F%25%C3%A9"));
    UrlQuery q;
    // An empty value still yields "sid=", parameters keep the order of the calls, and the plus in
    // the phone number becomes %2B because form decoding would read a bare plus as a space.
    q.addText("sid", "").addText("phone", "+86 138").addInt("n", -3).addBool("b", false).addDevice();
    QCOMPARE(q.str(), std::string("?sid=&phone=%2B86%20138&n=-3&b=0&device=windows"));
    // The question mark comes with the first parameter, so an empty query adds nothing to a URL.
    QCOMPARE(UrlQuery().str(), std::string());
}

QTEST_GUILESS_MAIN(TestKxHttpsHelpers)
#include "tst_kxhttps_helpers.moc"
