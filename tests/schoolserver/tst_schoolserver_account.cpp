// The school server's account routes as the sign-in and account screens use
// them: the dialling-code groups, the SMS codes it prints and hands to tests,
// "operateType" of the sign-in answers, the profile members, the account
// pages and pictures, and {{http}}, which names the plain-HTTP address
// whichever port a request came in on.
#include "SchoolServer.h"

#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

namespace {
// Phone and password of a student in the server's seed data. They must match it, as signIn() uses
// them right after a reset().
const char *const kPhone = "13800000001";
const char *const kPassword = "demo1234";
// The server hands out this one code for each phone used here, and the sign-in tests send it
// without asking for an SMS first.
const char *const kSmsCode = "246810";

// What is left of an answer once the network reply is gone. The status stays 0 when no HTTP answer
// came, for example after the timeout in send().
struct Reply
{
    int status = 0;
    QByteArray body;
    // A body that is not a JSON object gives an empty object, so lookups in it fall back to their
    // defaults instead of failing.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    QJsonObject result() const { return json().value("result").toObject(); }
};
} // namespace

// Requests go through fetch(), or straight to send() for a JSON body, and a sign-in is carried by
// hand as a cookie string. The tests share m_server, reset before each one; those about the state
// file start servers of their own, because they need a restart or a prepared file.
class TestSchoolServerAccount : public QObject
{
    Q_OBJECT

    SchoolServer m_server;
    QNetworkAccessManager m_net;

    // One request with Qt's network (the test authority trusted for HTTPS).
    Reply fetch(const QString &url, const QByteArray &method = "GET", const QUrlQuery &form = QUrlQuery(),
                const QByteArray &cookie = QByteArray())
    {
        // For a GET, send() drops the form and its content type, so query values have to be in the
        // URL already.
        return send(url, method, "application/x-www-form-urlencoded",
                    form.toString(QUrl::FullyEncoded).toUtf8(), cookie);
    }

    Reply send(const QString &url, const QByteArray &method, const QByteArray &contentType,
               const QByteArray &body, const QByteArray &cookie)
    {
        QNetworkRequest request { QUrl(url) };
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        // This replaces the default authorities, so over HTTPS only certificates of the test
        // authority are accepted. Plain HTTP requests carry the setting unused.
        ssl.setCaCertificates(QSslCertificate::fromPath(m_server.caFile()));
        request.setSslConfiguration(ssl);
        if (!cookie.isEmpty())
            request.setRawHeader("Cookie", cookie);
        QNetworkReply *reply = nullptr;
        // Only POST is told apart; any other method name is sent as a GET.
        if (method == "POST") {
            request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
            reply = m_net.post(request, body);
        } else {
            reply = m_net.get(request);
        }
        // Blocks the test in a local event loop until the reply finishes or 15 seconds pass. After
        // a timeout the code below runs all the same, with status 0 if no header had arrived.
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(15000, &loop, &QEventLoop::quit);
        loop.exec();
        Reply out;
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out.body = reply->readAll();
        reply->deleteLater();
        return out;
    }

    // Signs in with a password; the login cookie of the answer.
    QByteArray signIn(const QString &base, const QString &password = kPassword)
    {
        // This route checks a password and needs an existing account; the SMS route would register
        // an unknown phone instead.
        const Reply r = fetch(base + "/corvale-web/un/client/login/v2", "POST",
                              QUrlQuery({ { "phone", kPhone }, { "password", password } }));
        return cookieOf(r.result());
    }

    static QByteArray cookieOf(const QJsonObject &signInResult)
    {
        // Gives for example "userId=20001;passToken=abc;". When a sign-in is refused and the
        // result lacks both members, it becomes "userId=0;passToken=;", which the profile route
        // refuses. stateFileOutlivesARestart() uses that to show that the old password no longer
        // works, and also cuts the string apart by position, so the format must stay as it is.
        return "userId=" + QByteArray::number(signInResult.value("userId").toInt())
            + ";passToken=" + signInResult.value("passToken").toString().toUtf8() + ";";
    }

    // The answer code of the profile request with `cookie`.
    int profileCode(const QString &base, const QByteArray &cookie, QString *nickName = nullptr)
    {
        // Serves as the test of whether a cookie is still signed in: 0 if so, 400010010 if
        // refused. An answer without a code gives -1, so a dead server cannot pass for success.
        const QJsonObject json
            = fetch(base + "/corvale-web/uc/client/user/student/info", "GET", QUrlQuery(), cookie).json();
        if (nickName)
            *nickName = json.value("result")
                            .toObject()
                            .value("studentInfo")
                            .toObject()
                            .value("nickName")
                            .toString();
        return json.value("code").toInt(-1);
    }

private slots:
    // httpsUrl() and caFile() are used with this server, so it is started without the false that
    // the short-lived servers below pass.
    void initTestCase() { QVERIFY(m_server.start()); }
    void init() { QVERIFY(m_server.reset()); }

    void diallingCodesInGroups()
    {
        const QJsonObject result = fetch(m_server.url() + "/corvale-web/un/client/area/codes").result();
        // The answer nests twice: "data" holds the groups, and each group has a name and a "data"
        // list of countries.
        const QJsonArray groups = result.value("data").toArray();
        QVERIFY(groups.size() > 2);
        const QJsonObject hot = groups.first().toObject();
        QCOMPARE(hot.value("name").toString(), QString("HOT"));
        const QJsonObject china = hot.value("data").toArray().first().toObject();
        QCOMPARE(china.value("name").toString(), QString("中国"));
        QCOMPARE(china.value("code").toString(), QString("86"));
        QCOMPARE(china.value("codeName").toString(), QString("CN"));
        // The pattern is meant for code and number joined by a hyphen. "86-13800000001" matches:
        // 86, the hyphen, a 1 and ten more digits. With 6 to 10 digits after the 1 a number has 7
        // to 11 digits, which agrees with the maxLength of 11.
        QCOMPARE(china.value("regex").toString(), QString("^(86){0,1}-1\\d{6,10}$"));
        QCOMPARE(china.value("maxLength").toInt(), 11);
        // Which group holds Canada is left open, so all of them are searched.
        bool canada = false;
        for (const QJsonValue &g : groups) {
            for (const QJsonValue &e : g.toObject().value("data").toArray())
                canada = canada || e.toObject().value("name").toString().contains("Canada");
        }
        QVERIFY(canada);
    }

    void smsCodesArePrintedAndKept_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("phone");
        QTest::newRow("sign-in") << "/corvale-web/un/client/loginOrRegister/code/v2" << kPhone;
        QTest::newRow("registration") << "/corvale-web/un/client/pwd/register/code"
                                      << "13900000077";
        QTest::newRow("reset") << "/corvale-web/un/client/reset/pwd/code" << kPhone;
    }

    void smsCodesArePrintedAndKept()
    {
        QFETCH(QString, path);
        QFETCH(QString, phone);
        // The output still holds what earlier rows printed, with the same code in it. Only text
        // after this position can prove that this request printed a line.
        const int before = m_server.output().size();
        QCOMPARE(fetch(m_server.url() + path, "POST", QUrlQuery({ { "phone", phone }, { "areaCode", "86" } }))
                     .json()
                     .value("code")
                     .toInt(),
                 0);
        // All but the last four digits are masked: 13800000001 has 11 digits, so the line is "SMS
        // *******0001 246810".
        const QByteArray line
            = "SMS " + QByteArray(phone.size() - 4, '*') + phone.right(4).toLatin1() + " " + kSmsCode + "\n";
        // The printed line reaches the test on another way than the HTTP answer and may come
        // later, hence the retries.
        QTRY_VERIFY(m_server.output(100).mid(before).contains(line));
        const QJsonObject sms
            = QJsonDocument::fromJson(m_server.request("GET", "/__sms?phone=" + phone)).object();
        QCOMPARE(sms.value("code").toString(), QString(kSmsCode));
        // The phone in clear only where the test asks for it.
        QVERIFY(!m_server.output().contains(phone.toLatin1()));
    }

    // After the reset no code was asked for with this phone, and the failed lookup shows as a null
    // array.
    void noSmsNoCode() { QVERIFY(m_server.request("GET", "/__sms?phone=13999999999").isNull()); }

    void signInAnswersTellARegistration_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<int>("operateType");
        QTest::newRow("password") << "/corvale-web/un/client/login/v2" << kPhone << kPassword << 1;
        QTest::newRow("sms, known phone")
            << "/corvale-web/un/client/loginOrRegister/v2" << kPhone << kSmsCode << 1;
        // Has to be a phone that no account uses: 0 says that this call registered it, while a
        // known phone would give 1.
        QTest::newRow("sms, new phone") << "/corvale-web/un/client/loginOrRegister/v2"
                                        << "13900000123" << kSmsCode << 0;
    }

    void signInAnswersTellARegistration()
    {
        QFETCH(QString, path);
        QFETCH(QString, phone);
        QFETCH(QString, secret);
        QFETCH(int, operateType);
        // The two routes name the secret differently: "code" for the SMS route, "password" for the
        // other.
        const QString secretName = path.contains("loginOrRegister") ? "code" : "password";
        const QJsonObject result
            = fetch(m_server.url() + path, "POST", QUrlQuery({ { "phone", phone }, { secretName, secret } }))
                  .result();
        // Needed before the comparison: toInt() of a missing member is 0, which is just what the
        // new phone row expects.
        QVERIFY(result.value("operateType").isDouble());
        QCOMPARE(result.value("operateType").toInt(), operateType);
    }

    void profileCarriesEveryMemberTheScreensRead()
    {
        const QByteArray cookie = signIn(m_server.url());
        const QJsonObject result
            = fetch(m_server.url() + "/corvale-web/uc/client/user/student/info", "GET", QUrlQuery(), cookie)
                  .result();
        const QJsonObject student = result.value("studentInfo").toObject();
        // Only the presence of each member is checked, so a null value passes too. The name is
        // given as the message, which tells which one is missing.
        for (const char *member : { "nickName", "birthday", "age", "level", "mainRemain", "intensiveRemain",
                                    "campRemain", "aiRemain" })
            QVERIFY2(student.contains(member), member);
        QCOMPARE(student.value("nickName").toString(), QString("Mia"));
        QVERIFY(result.value("selfTestUrl").toString().startsWith(m_server.url() + "/pages/selftest"));
    }

    void accountPagesAndPictures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("format"); // empty: a page
        QTest::newRow("self test") << "/pages/selftest" << QByteArray();
        QTest::newRow("agreement") << "/protocol.html" << QByteArray();
        QTest::newRow("purchase QR") << "/static/mp/images/qr_buy_course.jpg" << QByteArray("jpg");
        QTest::newRow("advert") << "/files/images/ad-7.png" << QByteArray("png");
        QTest::newRow("partner float") << "/files/images/float.png" << QByteArray("png");
        QTest::newRow("partner popup") << "/files/images/popup.png" << QByteArray("png");
    }

    void accountPagesAndPictures()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, format);
        const Reply r = fetch(m_server.url() + path);
        QCOMPARE(r.status, 200);
        if (format.isEmpty()) {
            QVERIFY(r.body.contains("<html"));
        } else {
            // An error page sent with status 200 would pass the status check, but it does not
            // decode and leaves the image null.
            const QImage image = QImage::fromData(r.body, format.constData());
            QVERIFY(!image.isNull());
            QVERIFY(image.width() >= 100 && image.height() >= 100);
        }
    }

    void staticHostStaysInItsFolder()
    {
        // The encoded slash keeps QUrl from resolving the ".." before sending, so it is the server
        // that meets "../students.json" once it decodes the path. The answer must be the same 404
        // as for a file that does not exist.
        QCOMPARE(fetch(m_server.url() + "/static/..%2Fstudents.json").status, 404);
        QCOMPARE(fetch(m_server.url() + "/static/nothing.png").status, 404);
    }

    void httpPlaceholderNamesThePlainPort_data()
    {
        QTest::addColumn<bool>("https");
        QTest::newRow("plain") << false;
        QTest::newRow("https") << true;
    }

    void httpPlaceholderNamesThePlainPort()
    {
        QFETCH(bool, https);
        const QString base = https ? m_server.httpsUrl() : m_server.url();
        const QByteArray cookie = signIn(base);
        const QJsonObject ads
            = fetch(base + "/corvale-web/uc/ad/config/get", "GET", QUrlQuery(), cookie).result();
        // The whole answer is searched as text, so the picture's place in it does not matter. Qt
        // writes slashes in JSON unescaped, so the URL can be found as it is.
        const QString picture = QJsonDocument(ads).toJson();
        QVERIFY2(picture.contains(m_server.url() + "/files/images/ad-7.png"), qPrintable(picture));
        // Pages that carry a token stay on the port the client used.
        const QJsonObject info
            = fetch(base + "/corvale-web/uc/client/user/student/info", "GET", QUrlQuery(), cookie).result();
        // The closing slash makes the port match in full; without it, a port 4012 would also match
        // an address with port 40123.
        QVERIFY(info.value("selfTestUrl").toString().startsWith(base + "/"));
    }

    // With a state file, what one run issued and changed holds in the next:
    // the sign-ins (but not one signed out), a registration, a new password
    // and a new name. Without it a restart forgets them all.
    void stateFileOutlivesARestart()
    {
        // Declared before the servers and so destroyed after them: the folder outlasts each server
        // that writes into it.
        QTemporaryDir dir;
        const QString stateFile = dir.filePath("state.json");
        QByteArray kept;
        QByteArray signedOut;
        {
            // The block ends this server before the second one starts, so the two never use the
            // state file at the same time.
            SchoolServer first;
            first.setStateFile(stateFile);
            QVERIFY(first.start(false));
            kept = signIn(first.url());
            QCOMPARE(send(first.url() + "/corvale-web/uc/client/user/student/info/update", "POST",
                          "application/json", R"({"name":"Leo"})", kept)
                         .json()
                         .value("code")
                         .toInt(-1),
                     0);
            // The phone is new, so this registers it and signs it in at once. The logout that
            // follows ends the sign-in but must leave the registration.
            signedOut = cookieOf(fetch(first.url() + "/corvale-web/un/client/loginOrRegister/v2", "POST",
                                       QUrlQuery({ { "phone", "13900000555" }, { "code", kSmsCode } }))
                                     .result());
            QCOMPARE(fetch(first.url() + "/id/logout", "GET", QUrlQuery(), signedOut)
                         .json()
                         .value("code")
                         .toInt(-1),
                     0);
            // Comes after the sign-in in "kept", which has to stay valid: a new password does not
            // end existing sign-ins.
            QCOMPARE(
                fetch(first.url() + "/corvale-web/un/client/reset/pwd", "POST",
                      QUrlQuery({ { "phone", kPhone }, { "password", "newpass99" }, { "code", kSmsCode } }))
                    .json()
                    .value("code")
                    .toInt(-1),
                0);
            // Tokens and passwords: for the owner's eyes only.
            const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
                | QFileDevice::ExeOther;
            // A missing file has no permissions at all and would pass the next comparison, so this
            // one also shows that the file was written.
            QVERIFY(QFile::permissions(stateFile) & QFileDevice::ReadOwner);
            QCOMPARE(QFile::permissions(stateFile) & others, QFileDevice::Permissions());
        }
        SchoolServer second;
        second.setStateFile(stateFile);
        QVERIFY(second.start(false));
        QString nickName;
        QCOMPARE(profileCode(second.url(), kept, &nickName), 0);
        QCOMPARE(nickName, QString("Leo"));
        // "userId=20001;passToken=abc;" splits into "userId=20001", "passToken=abc" and an empty
        // rest. The offsets 7 and 10 are the lengths of "userId=" and "passToken=".
        const QList<QByteArray> words = kept.split(';');
        QCOMPARE(fetch(second.url() + "/id/login/check", "POST",
                       QUrlQuery({ { "userId", words[0].mid(7) }, { "passToken", words[1].mid(10) } }))
                     .json()
                     .value("code")
                     .toInt(-1),
                 0);
        QCOMPARE(profileCode(second.url(), signedOut), 400010010);
        QVERIFY(
            fetch(second.url() + "/id/phone/check?phone=13900000555").result().value("registered").toBool());
        QCOMPARE(profileCode(second.url(), signIn(second.url(), "newpass99")), 0);
        QCOMPARE(profileCode(second.url(), signIn(second.url())), 400010010);

        // Has no state file. That it refuses the same cookie shows that the second server knew it
        // from the file and not from the seed.
        SchoolServer forgetful;
        QVERIFY(forgetful.start(false));
        QCOMPARE(profileCode(forgetful.url(), kept), 400010010);
    }

    // A state file the server cannot use leaves it on the seed data, and
    // the next change writes a good one in its place.
    void unusableStateFileFallsBackToTheSeed_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("{\"students\": [");
        QTest::newRow("another shape") << QByteArray(R"([{"userId": 20001, "token": "abc"}])");
        // The right outline with unusable content: a userId that is no number, and a sign-in for a
        // student who does not exist.
        QTest::newRow("foreign ids") << QByteArray(
            R"({"students": [{"userId": "x"}], "signIns": [{"userId": 777, "token": "abc"}]})");
    }

    void unusableStateFileFallsBackToTheSeed()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString stateFile = dir.filePath("state.json");
        QFile file(stateFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        SchoolServer server;
        server.setStateFile(stateFile);
        QVERIFY(server.start(false));
        // These are the sign-in values of the "foreign ids" row. Taking them over would let in a
        // user who is not among the students.
        QCOMPARE(profileCode(server.url(), "userId=777;passToken=abc;"), 400010010);
        // This sign-in is the change that makes the server replace the bad file.
        const QByteArray cookie = signIn(server.url());
        QCOMPARE(profileCode(server.url(), cookie), 0);
        // Read without waiting while the server still runs, so the file has to be written by the
        // time the requests above are answered.
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject kept = QJsonDocument::fromJson(file.readAll()).object();
        // One student and one sign-in: the seed's student and the sign-in made just now, with
        // nothing carried over from the bad content.
        QCOMPARE(kept.value("students").toArray().size(), 1);
        QCOMPARE(kept.value("signIns").toArray().size(), 1);
        QVERIFY(cookie.contains(
            kept.value("signIns").toArray().first().toObject().value("token").toString().toUtf8()));
    }
};

QTEST_GUILESS_MAIN(TestSchoolServerAccount)
#include "tst_schoolserver_account.moc"
