// The school server's classroom answers as scenarios change them: the class
// token's role and id, and the class state's stage, teacher and word for
// correction; a code scenario answers a failure.
#include "SchoolServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <QtTest>

// Each test reads the default answer, adds a scenario for a single request and reads again. The
// "options" of a scenario change parts of the normal answer, while its "code" turns it into a
// failure.
class TestSchoolServerClassroom : public QObject
{
    Q_OBJECT

    SchoolServer m_server;
    QNetworkAccessManager m_net;
    // Empty until initTestCase() has signed in, then sent with each request. It is fetched once,
    // so the sign-in has to outlast the reset() before each test.
    QByteArray m_cookie;

    // Takes the request by value, as it adds the cookie to its own copy. The HTTP status is not
    // passed on; callers judge by the JSON alone, which is an empty object if the body does not
    // parse.
    QJsonObject send(QNetworkRequest request, const QByteArray &method, const QByteArray &body = QByteArray())
    {
        if (!m_cookie.isEmpty())
            request.setRawHeader("Cookie", m_cookie);
        QNetworkReply *reply = m_net.sendCustomRequest(request, method, body);
        QSignalSpy done(reply, &QNetworkReply::finished);
        // A reply that had already finished would not signal again, and the wait would then last
        // the full 15 seconds.
        if (!reply->isFinished())
            done.wait(15000);
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return answer;
    }
    QJsonObject get(const QString &path) { return send(QNetworkRequest(QUrl(m_server.url() + path)), "GET"); }
    QJsonObject token() { return get("/client/classroom/token/v2?classroomId=cls-1001&courseType=1"); }
    QJsonObject status() { return get("/client/classroom/status/v2?classroomId=cls-1001&courseType=1"); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.start(false));
        QUrlQuery form;
        form.addQueryItem("phone", "13800000001");
        form.addQueryItem("password", "demo1234");
        QNetworkRequest login(QUrl(m_server.url() + "/corvale-web/un/client/login/v2"));
        login.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        const QJsonObject signedIn
            = send(login, "POST", form.toString(QUrl::FullyEncoded).toUtf8()).value("result").toObject();
        // Stops the suite here, with the cause in sight, rather than in each test that needs the
        // cookie.
        QVERIFY(signedIn.contains("passToken"));
        // Going through a variant turns the id into text whether the JSON holds a number or a
        // string. The result reads like "userId=20001; passToken=abc".
        m_cookie = QString("userId=%1; passToken=%2")
                       .arg(signedIn.value("userId").toVariant().toString(),
                            signedIn.value("passToken").toString())
                       .toUtf8();
    }

    void init() { QVERIFY(m_server.reset()); }

    void classToken()
    {
        QJsonObject result = token().value("result").toObject();
        QCOMPARE(result.value("role").toString(), QString("student"));
        QCOMPARE(result.value("id").toInt(), 20001);
        QVERIFY(!result.value("token").toString().isEmpty());
        // Good for one request: the next token() answers as teacher 3001, and the one after it is
        // the signed-in student's again.
        QVERIFY(
            m_server.addScenario({ { "path", "/client/classroom/token/v2" },
                                   { "times", 1 },
                                   { "options", QJsonObject { { "role", "teacher" }, { "id", 3001 } } } }));
        result = token().value("result").toObject();
        QCOMPARE(result.value("role").toString(), QString("teacher"));
        QCOMPARE(result.value("id").toInt(), 3001);
        QCOMPARE(token().value("result").toObject().value("role").toString(), QString("student"));
    }

    void classState()
    {
        QJsonObject result = status().value("result").toObject();
        // Compared as a JSON value because toBool() would also give false if any member on this
        // path were missing.
        QCOMPARE(result.value("classroom")
                     .toObject()
                     .value("stageState")
                     .toObject()
                     .value("value")
                     .toObject()
                     .value("open"),
                 QJsonValue(false));
        QCOMPARE(result.value("students").toArray().size(), 2);
        // Absent by default rather than empty; it appears only when a scenario asks for it.
        QVERIFY(!result.contains("wordCorrection"));
        // All three options act on the same single answer, so the checks up to the next scenario
        // must read this one result and not call status() again.
        QVERIFY(m_server.addScenario(
            { { "path", "/client/classroom/status/v2" },
              { "times", 1 },
              { "options",
                QJsonObject {
                    { "stageOpen", true },
                    { "teacherOnline", false },
                    { "wordCorrection", QJsonObject { { "show", true }, { "words", "apple" } } } } } }));
        result = status().value("result").toObject();
        QCOMPARE(result.value("classroom")
                     .toObject()
                     .value("stageState")
                     .toObject()
                     .value("value")
                     .toObject()
                     .value("open"),
                 QJsonValue(true));
        QCOMPARE(result.value("teacher").toObject().value("online"), QJsonValue(false));
        // The scenario gives the correction as an object, but the answer carries it as a string of
        // JSON, which has to be parsed a second time.
        const QJsonObject words
            = QJsonDocument::fromJson(result.value("wordCorrection").toString().toUtf8()).object();
        QCOMPARE(words.value("show"), QJsonValue(true));
        QCOMPARE(words.value("words").toString(), QString("apple"));
        // No teacher at all.
        QVERIFY(m_server.addScenario({ { "path", "/client/classroom/status/v2" },
                                       { "times", 1 },
                                       { "options", QJsonObject { { "teacher", false } } } }));
        // The option false removes the teacher from the answer altogether, unlike teacherOnline,
        // which keeps the teacher and marks them offline.
        QVERIFY(!status().value("result").toObject().contains("teacher"));
        // A failing answer.
        QVERIFY(m_server.addScenario(
            { { "path", "/client/classroom/status/v2" }, { "times", 1 }, { "code", 500 } }));
        // The scenario is used up by the first call, so the second shows the normal answer coming
        // back by itself.
        QCOMPARE(status().value("code").toInt(), 500);
        QCOMPARE(status().value("code").toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSchoolServerClassroom)

#include "tst_schoolserver_classroom.moc"
