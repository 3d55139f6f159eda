// The fixture itself: scenarios, capture and connection counting behave as
// the other suites rely on.
#include "SchoolServer.h"

#include <QJsonDocument>
#include <QtTest>

class TestSchoolServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        QVERIFY(QFile::exists(m_server.caFile()));
    }
    void init() { QVERIFY(m_server.reset()); }

    void echoCapturesRequest()
    {
        const QByteArray body = m_server.request("POST", "/echo/x?b=2&a=1", "{\"k\":1}");
        const QJsonObject r = QJsonDocument::fromJson(body).object().value("result").toObject();
        QCOMPARE(r.value("query").toString(), QString("b=2&a=1"));
        QCOMPARE(r.value("json").toObject().value("k").toInt(), 1);
        QCOMPARE(m_server.captured("/echo").size(), 1);
    }

    void scenarioAppliesForItsCount()
    {
        QVERIFY(m_server.addScenario({ { "path", "/echo" }, { "times", 2 }, { "code", 2001 },
                                       { "tips_message", "中文|English" } }));
        for (int i = 0; i < 2; ++i) {
            const QJsonObject r = QJsonDocument::fromJson(m_server.request("GET", "/echo")).object();
            QCOMPARE(r.value("code").toInt(), 2001);
            QCOMPARE(r.value("result").toObject().value("tips_message").toString(), QString("中文|English"));
        }
        QCOMPARE(QJsonDocument::fromJson(m_server.request("GET", "/echo")).object().value("code").toInt(), 0);
    }

    void statusAndBodyScenario()
    {
        QVERIFY(m_server.addScenario({ { "path", "/echo" }, { "times", 1 }, { "status", 502 },
                                       { "body", "<html>bad gateway</html>" }, { "contentType", "text/html" } }));
        QVERIFY(m_server.request("GET", "/echo").isNull());
        QCOMPARE(m_server.captured().size(), 1);
    }

private:
    SchoolServer m_server;
};

QTEST_GUILESS_MAIN(TestSchoolServer)
#include "tst_schoolserver.moc"
