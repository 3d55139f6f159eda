// The school server's outline data: the score routes record the facts of an
// uploaded WAV (and still score other uploads), review records are numbered,
// a saved review is answered with its stars and counts, and every picture,
// voice and the guide page that the seed names are served.
#include "SchoolServer.h"
#include "SoundRig.h"

#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

namespace {
// Raw bytes and content type are kept, since the pictures, sounds and pages served here are not
// JSON.
struct Reply
{
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};
} // namespace

// The tests upload sounds or post records and compare the answers, or fetch the seed's answers and
// follow the URLs in them. Uploads are checked from two sides: the score that is sent back, and
// the facts that the server lists under /__voices.
class TestSchoolServerMedia : public QObject
{
    Q_OBJECT

    Reply send(QNetworkRequest request, const QByteArray &method, QHttpMultiPart *form = nullptr,
               const QByteArray &body = QByteArray())
    {
        if (!m_cookie.isEmpty())
            request.setRawHeader("Cookie", m_cookie);
        // A form decides the kind of request: with one, it is a multipart POST and both method and
        // body are ignored.
        QNetworkReply *reply
            = form ? m_net.post(request, form) : m_net.sendCustomRequest(request, method, body);
        // The form has to live as long as the reply that reads from it. As its child it is deleted
        // along with it, so callers hand it over and do not delete it.
        if (form)
            form->setParent(reply);
        QSignalSpy done(reply, &QNetworkReply::finished);
        // A reply that is already finished would not signal again and would cost the full wait.
        if (!reply->isFinished())
            done.wait(15000);
        Reply r;
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        r.body = reply->readAll();
        reply->deleteLater();
        return r;
    }

    // Takes a complete URL, not a path, because mediaServed() passes on addresses just as the
    // server names them.
    Reply get(const QString &url) { return send(QNetworkRequest(QUrl(url)), "GET"); }

    QJsonObject result(const Reply &r) const
    {
        return QJsonDocument::fromJson(r.body).object().value("result").toObject();
    }

    // A multipart score upload: the file part and the named values.
    Reply upload(const QString &path, const QByteArray &bytes, const QMap<QString, QString> &values)
    {
        auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        // The map is walked in key order, so answerId, questionId and recordId go out in that
        // order, with the file part last.
        for (auto it = values.begin(); it != values.end(); ++it) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QString("form-data; name=\"%1\"").arg(it.key()));
            part.setBody(it.value().toUtf8());
            form->append(part);
        }
        QHttpPart file;
        file.setHeader(QNetworkRequest::ContentDispositionHeader,
                       "form-data; name=\"file\"; filename=\"voice.wav\"");
        file.setHeader(QNetworkRequest::ContentTypeHeader, "audio/wav");
        file.setBody(bytes);
        form->append(file);
        return send(QNetworkRequest(QUrl(m_server.url() + path)), "POST", form);
    }

    QJsonArray voices() { return QJsonDocument::fromJson(m_server.request("GET", "/__voices")).array(); }

    // Every URL of the seed's outline answers, with the server's address put in.
    QStringList seedUrls(const QJsonValue &value)
    {
        // Walks the JSON tree by calling itself. A string yields itself if it is an address, and
        // arrays and objects yield what their members do. Numbers, booleans and null convert to
        // empty containers and so add nothing. An address that occurs twice is listed twice.
        QStringList out;
        if (value.isString() && value.toString().startsWith("http"))
            out << value.toString();
        for (const QJsonValue &v : value.isArray() ? value.toArray() : QJsonArray())
            out << seedUrls(v);
        const QJsonObject o = value.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            out << seedUrls(it.value());
        return out;
    }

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
            = result(send(login, "POST", nullptr, form.toString(QUrl::FullyEncoded).toUtf8()));
        // The sign-in answer is printed on failure, as without the cookie the later tests could
        // hardly show the reason.
        QVERIFY2(signedIn.contains("passToken"), qPrintable(QJsonDocument(signedIn).toJson()));
        m_cookie = QString("userId=%1; passToken=%2")
                       .arg(signedIn.value("userId").toVariant().toString(),
                            signedIn.value("passToken").toString())
                       .toUtf8();
    }

    void init()
    {
        QVERIFY(m_server.reset());
        // The recorded uploads are cleared by a route of their own. wavFacts() expects exactly one
        // and would otherwise count those of earlier rows.
        QVERIFY(!m_server.request("POST", "/__voices/reset").isNull());
    }

    void wavFacts_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bits");
        QTest::addColumn<QStringList>("effects"); // empty: the upload is no WAV file
        QTest::addColumn<int>("durationMs");
        QTest::addColumn<double>("peak");
        QTest::addColumn<int>("score");
        const QString preview = "/previews/v1/score/41/";
        const QString review = "/material/api/score";
        // The expected facts follow from the effects: "synth 1.5" gives 1500 ms and "vol 0.5"
        // brings the full-scale tone to a peak of 0.5. The score depends on the route: 86 for
        // previews and 90 for reviews.
        QTest::newRow("preview 16 kHz mono tone")
            << preview << 16000 << 1 << 16 << QStringList { "synth", "1.5", "sine", "440", "vol", "0.5" }
            << 1500 << 0.5 << 86;
        // Trimming the endless silence of a null input to 0.25 seconds leaves 11025 frames at
        // 44100 Hz, which are 250 ms. Two channels must not double that.
        QTest::newRow("review 44.1 kHz stereo silence")
            << review << 44100 << 2 << 8 << QStringList { "trim", "0", "0.25" } << 250 << 0.0 << 90;
        QTest::newRow("review 16 kHz 24 bit extensible header")
            << review << 16000 << 1 << 24 << QStringList { "synth", "0.5", "sine", "300", "vol", "0.9" }
            << 500 << 0.9 << 90;
        QTest::newRow("not a wav") << review << 0 << 0 << 0 << QStringList() << 0 << 0.0 << 90;
    }

    void wavFacts()
    {
        QFETCH(QString, route);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, bits);
        QFETCH(QStringList, effects);
        QFETCH(int, durationMs);
        QFETCH(double, peak);
        QFETCH(int, score);
        QTemporaryDir dir;
        QByteArray bytes = "ID3 this is no wav file at all";
        // Used only by the row without effects; the other rows replace it with a generated file.
        if (!effects.isEmpty()) {
            const QString file = dir.filePath("voice.wav");
            // The first row runs "sox -n -r 16000 -c 1 -b 16 voice.wav synth 1.5 sine 440 vol
            // 0.5". The format options stand after the null input -n and so apply to the output
            // file.
            QVERIFY(SoundRig::sox(QStringList { "-n", "-r", QString::number(rate), "-c",
                                                QString::number(channels), "-b", QString::number(bits), file }
                                  + effects));
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            bytes = f.readAll();
        }
        const Reply r
            = upload(route, bytes, { { "recordId", "3001" }, { "questionId", "9001" }, { "answerId", "0" } });
        QCOMPARE(r.status, 200);
        QCOMPARE(result(r).value("score").toInt(), score);
        const QJsonArray all = voices();
        QCOMPARE(all.size(), 1);
        const QJsonObject v = all.first().toObject();
        QCOMPARE(v.value("path").toString(), route);
        QCOMPARE(v.value("size").toInt(), bytes.size());
        QCOMPARE(v.value("values").toObject().value("questionId").toString(), QString("9001"));
        // For an upload that is no WAV the member must be there and be null; a missing one would
        // fail isNull(). The upload has been scored and listed all the same.
        const QJsonValue wav = v.value("wav");
        if (effects.isEmpty()) {
            QVERIFY(wav.isNull());
            return;
        }
        const QJsonObject facts = wav.toObject();
        QCOMPARE(facts.value("rate").toInt(), rate);
        QCOMPARE(facts.value("channels").toInt(), channels);
        QCOMPARE(facts.value("bits").toInt(), bits);
        QCOMPARE(facts.value("durationMs").toInt(), durationMs);
        // The peak is only close to the volume: samples need not fall on the crest of the wave,
        // and values are rounded to the bit depth. One step of 8 bits is about 0.008 of full
        // scale, well inside the tolerance.
        QVERIFY2(qAbs(facts.value("peak").toDouble() - peak) < 0.02,
                 qPrintable(QString::number(facts.value("peak").toDouble())));
    }

    void scoreFromScenario()
    {
        QVERIFY(m_server.addScenario({ { "path", "/material/api/score" },
                                       { "times", 1 },
                                       { "options", QJsonObject { { "score", 30 } } } }));
        const QMap<QString, QString> values { { "recordId", "3001" },
                                              { "questionId", "9001" },
                                              { "answerId", "0" } };
        // The single byte is no WAV file, yet it is scored. The scenario's 30 counts once, then
        // the route's usual 90 returns.
        QCOMPARE(result(upload("/material/api/score", "x", values)).value("score").toInt(), 30);
        QCOMPARE(result(upload("/material/api/score", "x", values)).value("score").toInt(), 90);
    }

    void reviewRecords()
    {
        QNetworkRequest generate(
            QUrl(m_server.url() + "/material/api/record/generateRecord?classroomId=cls-1001&materialId=501"));
        const QJsonObject first = result(send(generate, "POST"));
        const QJsonObject second = result(send(generate, "POST"));
        // A missing id would read as 0, so the type is checked before the two numbers are
        // compared.
        QVERIFY(first.value("recordId").isDouble());
        QVERIFY(second.value("recordId").toDouble() > first.value("recordId").toDouble());
        QCOMPARE(first.value("materialId").toInt(), 501);

        QNetworkRequest update(QUrl(m_server.url() + "/material/api/record/update"));
        update.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        const QByteArray record
            = R"({"recordId":3001,"status":1,"duration":61000,"details":[null],"stars":5,"mark":65})";
        const QJsonObject saved = result(send(update, "POST", nullptr, record));
        QCOMPARE(saved.value("stars").toInt(), 5);
        QCOMPARE(saved.value("duration").toInt(), 61000);
        // Saving the same record again counts as another review: if the first answer said 1, this
        // one says 2. reviewNum has to follow the count.
        const QJsonObject again = result(send(update, "POST", nullptr, record));
        QCOMPARE(again.value("count").toInt(), saved.value("count").toInt() + 1);
        QCOMPARE(again.value("reviewNum").toInt(), again.value("count").toInt());
    }

    // The outline answers carry the shapes the views read.
    void outlineShapes()
    {
        const QJsonObject preview = result(
            get(m_server.url()
                + "/previews/v1/info?studentId=0&classStartTime=0&courseType=1&level=1&unit=2&lesson=3"));
        const QJsonObject inner = preview.value("preview").toObject();
        const QJsonArray items = inner.value("wordsAndOthers").toArray();
        QCOMPARE(inner.value("translationMapNum").toInt(), items.size());
        QSet<int> types;
        for (const QJsonValue &item : items)
            types << item.toObject().value("type").toInt();
        // Comparing sets means that each of the three types occurs at least once and no other
        // does, in whatever order and number.
        QCOMPARE(types, (QSet<int> { 0, 1, 2 }));
        QVERIFY(!preview.value("target").toString().isEmpty());

        const QJsonObject review = result(get(m_server.url() + "/material/api/query?classroomId=cls-1001"));
        QVERIFY(review.contains("reviewNum"));
        QVERIFY(!review.value("tag").toString().isEmpty());
        QList<int> kinds;
        for (const QJsonValue &m : review.value("materials").toArray()) {
            kinds << m.toObject().value("type").toInt();
            QCOMPARE(m.toObject().value("materialId").toInt(), 501);
        }
        // Here a list is compared, so order and number matter as well: one material of each type,
        // from 1 to 4.
        QCOMPARE(kinds, (QList<int> { 1, 2, 3, 4 }));
        // The last material is the one of type 4, as the comparison above has just established, so
        // a change of order fails there first.
        const QJsonObject roleplay
            = review.value("materials").toArray().last().toObject().value("content").toObject();
        QCOMPARE(roleplay.value("role").toArray().size(), 2);
        QCOMPARE(roleplay.value("openRoleIds").toArray().size(), 2);
    }

    void mediaServed()
    {
        // Gathers the addresses from the preview, the review and the submitted scores, so a file
        // newly named in one of these answers is checked without a change here.
        QStringList urls
            = seedUrls(result(get(
                  m_server.url()
                  + "/previews/v1/info?studentId=0&classStartTime=0&courseType=1&level=1&unit=2&lesson=3")))
            + seedUrls(result(get(m_server.url() + "/material/api/query?classroomId=cls-1001")))
            + seedUrls(result(get(m_server.url() + "/previews/v1/score/submit/7001/?studentId=0")));
        urls.removeDuplicates();
        // If the requests failed there would be no addresses and the loop would pass without
        // testing anything.
        QVERIFY(urls.size() > 20);
        for (const QString &url : urls) {
            // A placeholder left in place or an address on another host fails here, before it is
            // requested.
            QVERIFY2(url.startsWith(m_server.url() + "/files/outline/"), qPrintable(url));
            const Reply r = get(url);
            QVERIFY2(r.status == 200, qPrintable(url));
            if (url.endsWith(".png"))
                QVERIFY2(r.body.startsWith("\x89PNG"), qPrintable(url));
            else
                QVERIFY2(url.endsWith(".mp3") && uchar(r.body.at(0)) == 0xFF
                             && (uchar(r.body.at(1)) & 0xE0) == 0xE0,
                         qPrintable(url));
        }
    }

    void guidePage()
    {
        const QString play = result(get(m_server.url() + "/corvale-web/un/client/triggers"))
                                 .value("guide")
                                 .toObject()
                                 .value("play")
                                 .toString();
        QCOMPARE(play, m_server.url() + "/pages/guide");
        const Reply page = get(play);
        QCOMPARE(page.status, 200);
        QVERIFY(page.contentType.startsWith("text/html"));
        QVERIFY(page.body.contains("SendVideoState"));
        QVERIFY(page.body.contains("invoke(\"Close\""));
        // The space before src keeps an attribute like data-src from matching, and [^>]* keeps the
        // search inside the video tag.
        const QString video = QRegularExpression("<video[^>]* src=\"([^\"]+)\"").match(page.body).captured(1);
        // The source may be relative to the page: from /pages/guide, "a.webm" leads to
        // /pages/a.webm. If the pattern found nothing, the empty address leads back to the page,
        // and the content type below fails.
        const Reply webm = get(QUrl(play).resolved(QUrl(video)).toString());
        QCOMPARE(webm.status, 200);
        QCOMPARE(webm.contentType, QByteArray("video/webm"));
        QVERIFY(webm.body.startsWith("\x1A\x45\xDF\xA3")); // the EBML head of a WebM file
    }

private:
    SchoolServer m_server;
    QNetworkAccessManager m_net;
    QByteArray m_cookie;
};

QTEST_GUILESS_MAIN(TestSchoolServerMedia)
#include "tst_schoolserver_media.moc"
