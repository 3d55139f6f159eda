// The lobby's web windows without a browser: the token on the page URLs (an
// https page only, as one encoded "token" item), what of it reaches the log,
// the page's log lines, and the partner window's links and events. The
// analytics pipeline is stopped, so every event lands in the queue file.
#include "BaseWindow/WebPageToken.h"
#include "TestApp.h"
#include "TestEnv.h"
#include "XLogFiles.h"
#include "lobby/web/ArdmoorAccess.h"
#include "lobby/web/RankLevelWindow.h"
#include "services/analytics/KXActionRecordManager.h"
#include "services/analytics/KXActionRecordWorker.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Holds the characters that have a meaning in a query: & ends an item, = splits name from value,
// and + may be read as a space. Put on a URL unencoded, it would come back changed.
const char kToken[] = "a&b+c=d";

// One JSON record stands on each line. A missing file gives an empty list, so a caller can count
// before the first event is written, and the empty part after the last newline is not counted.
QStringList queuedEvents()
{
    QFile f(KXActionRecordWorker::localFilePath(0));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

QString triggers()
{
    const QJsonObject ardMath { { "popupImgUrl", "https://img.example.test/p.png" },
                                { "popupUrl", "  https://partner.example.test/popup?from=lobby  " },
                                { "floatWinImgUrl", "https://img.example.test/l.png" },
                                { "buttonBannerUrl", "https://partner.example.test/label" } };
    return QString::fromUtf8(QJsonDocument(QJsonObject { { "ardMath", ardMath } }).toJson());
}
} // namespace

class TestLobbyWeb : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pageUrls_data();
    void pageUrls();
    void pageLogLine();
    void partnerLinks_data();
    void partnerLinks();
    void partnerRecords_data();
    void partnerRecords();
    void nothingOpensWithoutAnHttpsUrl();

private:
    void signIn(int userType, const QString &vipInfo);
    QTemporaryDir m_tmp;
};

void TestLobbyWeb::initTestCase()
{
    KXActionRecordManager::stop();
    QVERIFY(m_tmp.isValid());
}

// Every call makes a new data centre, so no login, user or trigger data is left from the row
// before. Both login tokens are kToken while vipInfo is given by the caller, so a partner link
// shows which of them it carries.
void TestLobbyWeb::signIn(int userType, const QString &vipInfo)
{
    testApp()->center = QSharedPointer<ZorvanDataCenter>::create(userType);
    // The reference stays good only until the next signIn replaces the pointer that owns the
    // object.
    ZorvanDataCenter &center = *testApp()->center;
    const QJsonObject login { { "userId", 20001 }, { "passToken", kToken }, { "serviceToken", kToken } };
    center.SetUserLoginInfo(QString::fromUtf8(QJsonDocument(login).toJson()));
    center.SetUserInfo(QJsonDocument(QJsonObject { { "vipInfo", vipInfo } }).toJson(QJsonDocument::Compact));
    center.SetServerTriggers(triggers());
}

void TestLobbyWeb::pageUrls_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("override");
    QTest::addColumn<QString>("expected"); // empty: nothing opens
    // The encoded form of kToken: & becomes %26, + becomes %2B and = becomes %3D.
    const QString token = "token=a%26b%2Bc%3Dd";
    QTest::newRow("rank URL") << "https://rank.example.test/level"
                              << ""
                              << "https://rank.example.test/level?" + token;
    QTest::newRow("INI override wins") << "https://rank.example.test/level"
                                       << "https://local.example.test/self"
                                       << "https://local.example.test/self?" + token;
    QTest::newRow("stage URL with a query") << "https://stage.example.test/t?stage=3&lv=2"
                                            << ""
                                            << "https://stage.example.test/t?stage=3&lv=2&" + token;
    // An empty token item is replaced rather than joined by a second one, so the page sees exactly
    // one token.
    QTest::newRow("URL ending ?token=") << "https://rank.example.test/level?token="
                                        << ""
                                        << "https://rank.example.test/level?" + token;
    // The old item is removed and the new one goes to the end, which puts x=1 first in the result.
    QTest::newRow("an old token is replaced") << "https://rank.example.test/l?token=old&x=1"
                                              << ""
                                              << "https://rank.example.test/l?x=1&" + token;
    QTest::newRow("http: nothing opens") << "http://rank.example.test/level"
                                         << ""
                                         << "";
    // A refused override does not fall back to the rank URL, although that one is https.
    QTest::newRow("http override: nothing opens") << "https://rank.example.test/level"
                                                  << "http://local.example.test/self"
                                                  << "";
    QTest::newRow("no URL") << "javascript:alert(1)"
                            << ""
                            << "";
}

void TestLobbyWeb::pageUrls()
{
    QFETCH(QString, url);
    QFETCH(QString, override);
    QFETCH(QString, expected);
    const QUrl page = RankLevelWindow::rankUrl(url, override, kToken);
    // An invalid URL is turned into an empty string, which is how the rows write that nothing
    // opens.
    QCOMPARE(page.isValid() ? page.toString(QUrl::FullyEncoded) : QString(), expected);
    if (page.isValid()) {
        // Decoding the item must give the raw token again, which catches a token encoded twice or
        // cut at its &.
        QCOMPARE(QUrlQuery(page).queryItemValue("token", QUrl::FullyDecoded), QString(kToken));
        const QString logged = WebPageToken::forLog(page.toString(QUrl::FullyEncoded));
        // The mask has twelve stars for a token of seven characters, so its length does not show
        // either.
        QVERIFY2(logged.contains("token=************"), qPrintable(logged));
        QVERIFY(!logged.contains("a%26b") && !logged.contains("a&b"));
    }
}

void TestLobbyWeb::pageLogLine()
{
    // Each CR and each LF becomes one space, so the pair after "one" leaves two. A page therefore
    // cannot start a new line in the log.
    QCOMPARE(WebPageToken::pageLogLine("one\r\ntwo\nthree\rfour"), QString("one  two three four"));
    QCOMPARE(WebPageToken::pageLogLine(QString(5000, 'x')).size(), 2000);
}

void TestLobbyWeb::partnerLinks_data()
{
    QTest::addColumn<int>("userType");
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("icon");
    // The token here is vipInfo, not the login token: "V+1&x" is encoded as V%2B1%26x.
    QTest::newRow("popup: trimmed plus token")
        << 1 << int(ArdmoorAccess::kPopup) << "https://partner.example.test/popup?from=lobby&token=V%2B1%26x"
        << "https://img.example.test/p.png";
    QTest::newRow("label") << 1 << int(ArdmoorAccess::kLabel)
                           << "https://partner.example.test/label?token=V%2B1%26x"
                           << "https://img.example.test/l.png";
    // User type 0 still gets the trimmed link and the image, only without the token item.
    QTest::newRow("not a student: no token")
        << 0 << int(ArdmoorAccess::kPopup) << "https://partner.example.test/popup?from=lobby"
        << "https://img.example.test/p.png";
    QTest::newRow("source 5") << 1 << 5 << ""
                              << "";
}

void TestLobbyWeb::partnerLinks()
{
    QFETCH(int, userType);
    QFETCH(int, source);
    signIn(userType, "V+1&x");
    ArdmoorAccess access(nullptr);
    // The cast lets the row with 5, which is none of the named sources, reach the methods. They
    // must answer with empty strings.
    const auto sorce = static_cast<ArdmoorAccess::ArdmoorSorce>(source);
    QTEST(access.getArdmoorLink(sorce), "link");
    QTEST(access.getArdmoorIcon(sorce), "icon");
}

void TestLobbyWeb::partnerRecords_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("popupState"); // -1: none sent
    QTest::newRow("show, popup") << int(ArdmoorAccess::kShowLabel) << int(ArdmoorAccess::kPopup)
                                 << "moorlet_entrance_expose" << 1 << 6;
    QTest::newRow("open, popup") << int(ArdmoorAccess::kOpenUrl) << int(ArdmoorAccess::kPopup)
                                 << "moorlet_entrance_click" << 1 << -1;
    QTest::newRow("open, label") << int(ArdmoorAccess::kOpenUrl) << int(ArdmoorAccess::kLabel)
                                 << "moorlet_entrance_click" << 3 << -1;
    // A bad source is still recorded, with the code -1, and leaves an error line in the log.
    QTest::newRow("open, bad source")
        << int(ArdmoorAccess::kOpenUrl) << 7 << "moorlet_entrance_click" << -1 << -1;
}

void TestLobbyWeb::partnerRecords()
{
    QFETCH(int, action);
    QFETCH(int, source);
    QFETCH(QString, name);
    QFETCH(int, code);
    QFETCH(int, popupState);
    signIn(1, "V");
    const QString logs = m_tmp.filePath("logs");
    QVERIFY(xlog::appenderOpen(logs.toStdString(), "tst_lobbyweb", std::string()));
    ArdmoorAccess access(nullptr);
    // The spy has to be connected before the call, or it would miss the signal.
    QSignalSpy states(&access, &ArdmoorAccess::setArdmathPopupState);
    // The queue file grows from row to row, so the test compares with the count before the call
    // and then reads the last record.
    const int before = queuedEvents().size();
    access.doRecordArdmoorAccess(static_cast<ArdmoorAccess::ArdmoorAction>(action),
                                 static_cast<ArdmoorAccess::ArdmoorSorce>(source));
    // The log is closed before its text is searched, so lines still held in a buffer are not
    // missed.
    const QString log = XLogFiles::closeAndTake(logs).join('\n');
    const QStringList events = queuedEvents();
    QCOMPARE(events.size(), before + 1);
    const QJsonObject event = QJsonDocument::fromJson(events.last().toUtf8()).object();
    QCOMPARE(event.value("eventName").toString(), name);
    const QJsonObject fields = event.value("data").toObject();
    // toInt gives 0 for a missing field. No row expects 0, so a record without the code cannot
    // pass.
    QCOMPARE(fields.value("entrance_code").toInt(), code);
    QCOMPARE(fields.value("userId").toInt(), 20001);
    QCOMPARE(states.size(), popupState < 0 ? 0 : 1);
    // Reading the first signal of an empty list is not allowed, so the rows that expect none skip
    // it.
    if (popupState >= 0)
        QCOMPARE(states.first().at(0).toInt(), popupState);
    // The error line must be there for the bad source and absent for every good one.
    QCOMPARE(log.contains("doRecordArdmoorAccess ArdmoorSorce error: 7"), code < 0);
}

void TestLobbyWeb::nothingOpensWithoutAnHttpsUrl()
{
    signIn(1, "V");
    const QString logs = m_tmp.filePath("logs");
    QVERIFY(xlog::appenderOpen(logs.toStdString(), "tst_lobbyweb", std::string()));
    ArdmoorAccess access(nullptr);
    access.openUrl(QString());
    // The address carries a token as well, so that the log can be checked for a page that was
    // refused.
    access.openUrl("http://partner.example.test/p?token=secret-v");
    QVERIFY(!access.isVisible());
    // Hidden is not enough: no browser may have been created for either address.
    QVERIFY(!access.cefWindow());
    const QString log = XLogFiles::closeAndTake(logs).join('\n');
    QVERIFY2(log.contains("ardmoor access url empty"), qPrintable(log));
    QVERIFY2(log.contains("not an https page"), qPrintable(log));
    // The refusal is logged, but the token in the refused address must not be.
    QVERIFY(!log.contains("secret-v"));
}

int main(int argc, char **argv)
{
    // Runs before the application object exists, as does the platform choice below, which Qt reads
    // when the application is constructed.
    TestEnv::prepareProcess();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApp app(argc, argv);
    TestLobbyWeb test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_lobbyweb.moc"
