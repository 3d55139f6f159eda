// The outline pages' rules (qml/OutlineWindow/OutlineRules.js) in a
// QQmlEngine: grades, counters, recording ends, the saved review record and
// its summary, the time text, the next exercise, the bar's paging, the
// sentence-building shuffle and check, the choice and the role-play scores by
// pass.
#include "TovrelQmlResources.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

#include <memory>

namespace {
// A QML document kept as text, because the rules script is reached through a QML import. Its
// call() forwards one rule by name. The other functions cover what a single call with plain values
// cannot: a queue that lives across several steps, and random generators that have to be script
// functions.
const char *const kHost = R"(
import QtQml 2.0
import "qrc:/qml/OutlineWindow/OutlineRules.js" as Rules
QtObject {
    function call(name, args) { return Rules[name].apply(null, args) }
    // A pass of two lines whose scores come late, then a second pass: the
    // late answers of the first are dropped.
    function passesKeepTheirScores() {
        var q = Rules.createScoreQueue()
        q.startPass()
        var a = q.addLine({ rank: 1 })
        q.requested(a)
        var b = q.addLine({ rank: 3 })
        q.requested(b)
        // The pass ends early (code 8); the next one starts before any answer.
        q.startPass()
        var c = q.addLine({ rank: 1 })
        q.requested(c)
        var d = q.addLine({ rank: 3 })
        q.requested(d)
        var dropped = [q.answered(0, 20), q.answered(0, 30)]
        var kept = [q.answered(0, 80), q.answered(0, 60)]
        return { dropped: dropped, kept: kept, scores: [c.score, d.score], outstanding: q.outstanding(),
                 grade: Rules.roleGrade(q.lines) }
    }
    // A line recorded without voice has no score: the role fails.
    function silentLineFails() {
        var q = Rules.createScoreQueue()
        q.startPass()
        var a = q.addLine({ rank: 1 })
        q.requested(a)
        q.addLine({ rank: 3 })
        q.answered(0, 90)
        return Rules.roleGrade(q.lines)
    }
    // A seeded generator of [0, 1).
    function seeded(seed) {
        var s = seed
        return function () { s = (s * 1103515245 + 12345) % 2147483648; return s / 2147483648 }
    }
    function shuffleNeverSolved(answers, seeds) {
        for (var seed = 0; seed < seeds; ++seed) {
            var out = Rules.shuffleAnswers(answers, seeded(seed))
            var same = true
            var ordered = Rules.rankOrder(answers)
            for (var i = 0; i < out.length; ++i)
                same = same && out[i] === ordered[i]
            if (same || out.length !== answers.length)
                return seed
        }
        return -1
    }
    function identityShuffle(answers) {
        // A generator that leaves every word in its place.
        var out = Rules.shuffleAnswers(Rules.rankOrder(answers), function () { return 0.999999 })
        return out.map(function (a) { return a.answerText })
    }
}
)";

// Wraps a content map in the shape maxStars takes: the type number beside a content object.
QVariantMap exercise(int type, const QVariantMap &content)
{
    return { { "type", type }, { "content", content } };
}
} // namespace

class TestOutlineRules : public QObject
{
    Q_OBJECT

    QQmlEngine m_engine;
    // Declared after the engine, so it is destroyed before it: members go in reverse order, and an
    // object made by an engine must not outlive it.
    std::unique_ptr<QObject> m_host;

    // Runs one rule through the host's call(). Each element of args becomes one positional
    // argument of the rule, so a list meant as a single argument has to be one element here, not
    // the args list itself.
    QVariant call(const char *name, const QVariantList &args = {})
    {
        QVariant result;
        // Functions written in QML take and return QVariant when called through invokeMethod, so
        // the name and the argument list are both wrapped in one. The list arrives as the array
        // that apply() spreads.
        const bool ok = QMetaObject::invokeMethod(m_host.get(), "call", Q_RETURN_ARG(QVariant, result),
                                                  Q_ARG(QVariant, QString::fromLatin1(name)),
                                                  Q_ARG(QVariant, QVariant(args)));
        // A failed call leaves result invalid, which converts to 0, false or an empty string. The
        // warning tells that case from a rule that really returned such a value.
        if (!ok)
            qWarning("call %s failed", name);
        // Objects and arrays may come back as a QJSValue. Unwrapping it here lets the tests use
        // toMap() and toList() on the result; plain numbers and texts pass through as they are.
        return result.canConvert<QJSValue>() ? result.value<QJSValue>().toVariant() : result;
    }

    // Calls one of the host's own functions directly instead of a rule of the script. It passes on
    // at most two arguments; further ones would be dropped.
    QVariant run(const char *function, const QVariantList &args = {})
    {
        QVariant result;
        // A default QGenericArgument marks an unused place. Q_ARG keeps a pointer to its value,
        // not a copy, which holds here because args outlives the call.
        QGenericArgument a0 = args.size() > 0 ? Q_ARG(QVariant, args.at(0)) : QGenericArgument();
        QGenericArgument a1 = args.size() > 1 ? Q_ARG(QVariant, args.at(1)) : QGenericArgument();
        QMetaObject::invokeMethod(m_host.get(), function, Q_RETURN_ARG(QVariant, result), a0, a1);
        return result.canConvert<QJSValue>() ? result.value<QJSValue>().toVariant() : result;
    }

private slots:
    void initTestCase()
    {
        // Called before the host is compiled, since its import names the script by a qrc path.
        initTovrelQmlResources();
        QQmlComponent component(&m_engine);
        // The URL gives the text a base address and a name in error messages. The host's own
        // import is absolute and does not depend on it.
        component.setData(kHost, QUrl("qrc:/tst_outlinerules/Host.qml"));
        // create() returns null when the text or its import does not compile, and the component
        // then holds the reason, printed by the check below.
        m_host.reset(component.create());
        QVERIFY2(m_host, qPrintable(component.errorString()));
    }

    // The rows sit on both sides of each bound: 70, 40 and 10 are the lowest scores for three, two
    // and one stars. A value above 100 or one that is not a number gives 0 instead of being
    // clamped.
    void showScore_data()
    {
        QTest::addColumn<QVariant>("score");
        QTest::addColumn<int>("stars");
        QTest::newRow("70") << QVariant(70) << 3;
        QTest::newRow("69") << QVariant(69) << 2;
        QTest::newRow("40") << QVariant(40) << 2;
        QTest::newRow("39") << QVariant(39) << 1;
        QTest::newRow("10") << QVariant(10) << 1;
        QTest::newRow("9") << QVariant(9) << 0;
        QTest::newRow("101") << QVariant(101) << 0;
        QTest::newRow("100") << QVariant(100) << 3;
        QTest::newRow("\"x\"") << QVariant("x") << 0;
    }

    void showScore()
    {
        QFETCH(QVariant, score);
        QFETCH(int, stars);
        QCOMPARE(call("getShowScore", { score }).toInt(), stars);
    }

    // 999 is the last count written out; from 1000 the text stays at "999+".
    void counters_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "0";
        QTest::newRow("999") << 999 << "999";
        QTest::newRow("1000") << 1000 << "999+";
    }

    void counters()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(call("countText", { count }).toString(), text);
    }

    // Codes 6, 7 and 9 all submit the recording and 8 drops it, each without a text. In these rows
    // just 5 and 1 bring a message for the child.
    void recordStop_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("text");
        QTest::newRow("5 no voice") << 5 << "novoice" << QStringLiteral("没检测到声音哦，请对准麦克风录制~");
        QTest::newRow("6 maximum time") << 6 << "submit"
                                        << "";
        QTest::newRow("7 quiet") << 7 << "submit"
                                 << "";
        QTest::newRow("8 cancelled") << 8 << "cancel"
                                     << "";
        QTest::newRow("9 the ring") << 9 << "submit"
                                    << "";
        QTest::newRow("1 no device") << 1 << "error" << QStringLiteral("麦克风异常，请检查设备后重试~");
    }

    void recordStop()
    {
        QFETCH(int, code);
        QFETCH(QString, action);
        QFETCH(QString, text);
        const QVariantMap r = call("recordStopAction", { code }).toMap();
        QCOMPARE(r.value("action").toString(), action);
        QCOMPARE(r.value("text").toString(), text);
    }

    void ring()
    {
        // The seconds left are rounded up: after 100 ms, 7900 ms remain and still read 8s, and
        // with 100 ms left the text is 1s, not 0s.
        QCOMPARE(call("remainingText", { 8000, 0 }).toString(), QString("8s"));
        QCOMPARE(call("remainingText", { 8000, 100 }).toString(), QString("8s"));
        QCOMPARE(call("remainingText", { 8000, 1000 }).toString(), QString("7s"));
        QCOMPARE(call("remainingText", { 8000, 7900 }).toString(), QString("1s"));
        // The argument is a level as a fraction, not a percentage: half of full level gives a bar
        // of 44.
        QCOMPARE(call("levelBarHeight", { 0.5 }).toDouble(), 44.0);
    }

    // Each row gives the results in exercise order, then the expected star total, average mark and
    // number of empty details.
    void reviewRecord_data()
    {
        QTest::addColumn<QVariantList>("results");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("stars");
        QTest::addColumn<int>("mark");
        QTest::addColumn<int>("nulls");
        const QVariantMap roleplay {
            { "type", 4 },
            { "content",
              QVariantMap { { "id", 9004 },
                            { "answer",
                              QVariantList { QVariantMap { { "roleId", 1 }, { "score", 80 } },
                                             QVariantMap { { "roleId", 2 }, { "score", 50 } } } },
                            { "count", 1 },
                            { "score", 65 } } }
        };
        // The stars are added by role, 3 for 80 and 2 for 50, which makes 5. The mark is the
        // average of the two roles, (80 + 50) / 2 = 65.
        QTest::newRow("role-play 80 and 50") << QVariantList { roleplay } << 1 << 5 << 65 << 0;
        const QVariantMap read { { "type", 1 },
                                 { "content", QVariantMap { { "id", 9001 }, { "score", 90 } } } };
        const QVariantMap wrong { { "type", 2 },
                                  { "content", QVariantMap { { "id", 9002 }, { "isRight", false } } } };
        const QVariantMap right { { "type", 3 },
                                  { "content", QVariantMap { { "id", 9003 }, { "isRight", true } } } };
        // The score of 90 gives 3 stars, the wrong answer 0 and the right one 3. A right answer
        // marks 100 and a wrong one 0, so the mark is (90 + 0 + 100) / 3 = 63; the unanswered
        // entry is left out of the divisor but keeps its place in the details.
        QTest::newRow("one of each, one unanswered")
            << QVariantList { read, wrong, right, QVariant() } << 4 << 6 << 63 << 1;
        // Nothing with a mark: 0, not NaN (which JSON would save as null).
        QTest::newRow("nothing answered") << QVariantList { QVariant(), QVariant() } << 2 << 0 << 0 << 2;
    }

    void reviewRecord()
    {
        QFETCH(QVariantList, results);
        QFETCH(int, count);
        QFETCH(int, stars);
        QFETCH(int, mark);
        QFETCH(int, nulls);
        QVariantList js;
        for (const QVariant &r : results)
            js << (r.isNull() ? QVariant() : r);
        const QString text = call("buildReviewRecord", { 3001, 61000, js, count }).toString();
        // Compared as raw text, because a parsed QJsonObject no longer shows the order of the keys
        // or the spacing.
        QVERIFY2(text.startsWith(R"({"recordId":3001,"status":1,"duration":61000,"details":[)"),
                 qPrintable(text));
        const QJsonObject record = QJsonDocument::fromJson(text.toUtf8()).object();
        QCOMPARE(record.value("stars").toInt(), stars);
        // toInt() gives 0 for a JSON null too, so the comparison below could not tell null from a
        // real 0. This check does, which matters for the row with nothing answered.
        QVERIFY(record.value("mark").isDouble());
        QCOMPARE(record.value("mark").toInt(), mark);
        int nullCount = 0;
        // Unanswered exercises must stay in the list as nulls, so both the nulls and the full
        // length are counted: a detail's position is what ties it to its exercise.
        for (const QJsonValue &d : record.value("details").toArray())
            nullCount += d.isNull() ? 1 : 0;
        QCOMPARE(nullCount, nulls);
        QCOMPARE(record.value("details").toArray().size(), count);
    }

    // An ordinary exercise can earn three stars. A role-play, type 4, can earn three for each open
    // role, so two roles make 6.
    void maxStars()
    {
        QCOMPARE(call("maxStars", { exercise(1, {}) }).toInt(), 3);
        QCOMPARE(call("maxStars", { exercise(4, { { "openRoleIds", QVariantList { 1, 2 } } }) }).toInt(), 6);
    }

    // The grade follows from the share of the stars that could be won, three per exercise. With 5
    // exercises, 3, 9 and 12 of 15 are exactly 0.2, 0.6 and 0.8, and each bound belongs to the
    // better grade; 7 of 12 is about 0.58 and stays below the second.
    void summary_data()
    {
        QTest::addColumn<int>("stars");
        QTest::addColumn<int>("exercises");
        QTest::addColumn<QString>("picture");
        QTest::newRow("12 of 12") << 12 << 4 << "Review/Result/result_excellent.png";
        QTest::newRow("7 of 12") << 7 << 4 << "Review/Result/result_nicetry.png";
        QTest::newRow("2 of 12") << 2 << 4 << "Review/Result/result_keepgoing.png";
        QTest::newRow("exactly 0.2") << 3 << 5 << "Review/Result/result_nicetry.png";
        QTest::newRow("exactly 0.6") << 9 << 5 << "Review/Result/result_goodjob.png";
        QTest::newRow("exactly 0.8") << 12 << 5 << "Review/Result/result_excellent.png";
    }

    void summary()
    {
        QFETCH(int, stars);
        QFETCH(int, exercises);
        QFETCH(QString, picture);
        const QVariantMap grade = call("summaryGrade", { stars, exercises }).toMap();
        QCOMPARE(grade.value("picture").toString(), picture);
        // Just the start of the name is checked, as the rows carry no sound of their own.
        QVERIFY(grade.value("sound").toString().startsWith("sound/grade"));
    }

    // Milliseconds are rounded to whole seconds, so 999 reads 1s and 400 gives an empty text.
    // Larger units appear when they are reached, and once hours are shown the zero minutes and
    // seconds are written too.
    void timeText_data()
    {
        QTest::addColumn<double>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("999 ms") << 999.0 << "1s";
        QTest::newRow("400 ms") << 400.0 << "";
        QTest::newRow("45 s") << 45000.0 << "45s";
        QTest::newRow("1 m 5 s") << 65000.0 << "1m5s";
        QTest::newRow("1 h 2 m 5 s") << 3725000.0 << "1h2m5s";
        QTest::newRow("1 h exactly") << 3600000.0 << "1h0m0s";
    }

    void timeText()
    {
        QFETCH(double, ms);
        QFETCH(QString, text);
        QCOMPARE(call("timeText", { ms }).toString(), text);
    }

    // The program's own sounds are local files beside it, whatever the
    // folder is called (a bare path resolved inside the resources).
    void programFileUrl_data()
    {
        QTest::addColumn<QString>("appPath");
        QTest::addColumn<QString>("relative");
        QTest::newRow("plain") << "/opt/tovrel/bin/"
                               << "sound/record.mp3";
        QTest::newRow("space") << "/home/a b/tovrel/"
                               << "sound/gradeExcellent.mp3";
        // In a URL '#' starts the fragment, '?' the query and '%20' stands for a space. As parts
        // of a folder name they must be escaped, or the path would be cut short or changed when
        // read back.
        QTest::newRow("hash, query, percent") << "/srv/#1?x=%20/"
                                              << "sound/gradeWrong.mp3";
        QTest::newRow("non-ASCII") << QStringLiteral("/home/学生/程序/") << "sound/gradeNiceTry.mp3";
    }

    void programFileUrl()
    {
        QFETCH(QString, appPath);
        QFETCH(QString, relative);
        // As a url property of QML takes it.
        const QUrl url(call("programFileUrl", { appPath, relative }).toString());
        QVERIFY2(url.isLocalFile(), qPrintable(url.toString()));
        // The round trip is the real check: converting the URL back has to give the same path,
        // character for character.
        QCOMPARE(url.toLocalFile(), appPath + relative);
    }

    void nextItem_data()
    {
        QTest::addColumn<QVariantList>("answered"); // indexes with a result
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("next");
        QTest::addColumn<bool>("last");
        // Answered in the order 1, 3, 2 of three: after 3, next is 2.
        QTest::newRow("after 1") << QVariantList { 0 } << 0 << -1 << 1 << false;
        // Indexes count from 0. The search starts after the current entry 2, wraps to 0, which is
        // answered, and stops at 1.
        QTest::newRow("after 3, wrapping") << QVariantList { 0, 2 } << 2 << -1 << 1 << false;
        QTest::newRow("all answered") << QVariantList { 0, 1, 2 } << 1 << -1 << -1 << true;
        // A target of 0 or more is an entry picked from the bar and wins over the search, which
        // would have given 1. The value -1 in the other rows means nothing was picked.
        QTest::newRow("a chosen entry") << QVariantList { 0 } << 0 << 2 << 2 << false;
    }

    void nextItem()
    {
        QFETCH(QVariantList, answered);
        QFETCH(int, current);
        QFETCH(int, target);
        QFETCH(int, next);
        QFETCH(bool, last);
        // Three places, each invalid until answered. The loop fills in the answered ones with a
        // map that holds just a type.
        QVariantList results { QVariant(), QVariant(), QVariant() };
        for (const QVariant &i : answered)
            results[i.toInt()] = QVariantMap { { "type", 1 } };
        QCOMPARE(call("nextItem", { QVariant(results), 3, current, target }).toInt(), next);
        QCOMPARE(call("isLastItem", { QVariant(results), 3, current }).toBool(), last);
    }

    void paging()
    {
        // Seven entries: the right button works at the start and moves the
        // strip so that the last entry ends at the right edge.
        QVERIFY(!call("canPageLeft", { 0, 7 }).toBool());
        QVERIFY(call("canPageRight", { 0, 7 }).toBool());
        // The strip's x is 0 at the start and turns negative as it moves left. Seven entries of
        // 166 make 1162 against a width of 1080, so the furthest position is -82, although a full
        // page would go further.
        const int x = call("pageStrip", { 0, 7, 1 }).toInt();
        QCOMPARE(x, 1080 - 7 * 166);
        QVERIFY(!call("canPageRight", { x, 7 }).toBool());
        QVERIFY(call("canPageLeft", { x, 7 }).toBool());
        QCOMPARE(call("pageStrip", { x, 7, -1 }).toInt(), 0);
        // Six or fewer never page.
        QVERIFY(!call("canPageRight", { 0, 6 }).toBool());
        // Thirteen entries: the eighth is on the second page, the last at the end.
        QCOMPARE(call("pageToEntry", { 0, 13, 7 }).toInt(), -996);
        QCOMPARE(call("pageToEntry", { 0, 13, 12 }).toInt(), 1080 - 13 * 166);
        QCOMPARE(call("pageToEntry", { 1080 - 13 * 166, 13, 0 }).toInt(), 0);
    }

    void sentenceBuilding()
    {
        const QVariantList words { QVariantMap { { "answerText", "The" }, { "rank", 1 } },
                                   QVariantMap { { "answerText", "grass" }, { "rank", 2 } },
                                   QVariantMap { { "answerText", "is" }, { "rank", 3 } },
                                   QVariantMap { { "answerText", "green." }, { "rank", 4 } } };
        // The result is the first seed that gave a solved order or a wrong length, or -1 when none
        // did. The seeds run from 0 upwards through a fixed generator, so a failing one can be
        // repeated.
        QCOMPARE(run("shuffleNeverSolved", { words, 500 }).toInt(), -1);
        // A shuffle that comes out solved has its first two words swapped.
        QCOMPARE(run("identityShuffle", { QVariant(words) }).toStringList(),
                 (QStringList { "grass", "The", "is", "green." }));
        QVERIFY(call("sentenceRight", { QStringList { "The", "grass", "is", "green." }, words }).toBool());
        QVERIFY(!call("sentenceRight", { QStringList { "grass", "The", "is", "green." }, words }).toBool());
        // Repeated words: either order of the two "very" tiles is right.
        const QVariantList repeated { QVariantMap { { "answerText", "very" }, { "rank", 1 } },
                                      QVariantMap { { "answerText", "very" }, { "rank", 2 } },
                                      QVariantMap { { "answerText", "good" }, { "rank", 3 } } };
        // The check goes by the tiles' texts in rank order, so equal words can stand in for each
        // other.
        QVERIFY(call("sentenceRight", { QStringList { "very", "very", "good" }, repeated }).toBool());
        QCOMPARE(run("shuffleNeverSolved", { repeated, 200 }).toInt(), -1);
    }

    // A right choice gives 3 stars and a wrong one -1. With no answer marked right, no selection
    // can win, not even the first.
    void choice_data()
    {
        QTest::addColumn<QVariantList>("rights");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("stars");
        QTest::newRow("the right one") << QVariantList { false, true, false } << 1 << 3;
        QTest::newRow("a wrong one") << QVariantList { false, true, false } << 0 << -1;
        QTest::newRow("none marked, first") << QVariantList { false, false } << 0 << -1;
        QTest::newRow("none marked, second") << QVariantList { QVariant(), QVariant() } << 1 << -1;
        QTest::newRow("two marked: the last counts") << QVariantList { true, true } << 1 << 3;
    }

    void choice()
    {
        QFETCH(QVariantList, rights);
        QFETCH(int, selected);
        QFETCH(int, stars);
        QVariantList answers;
        for (const QVariant &r : rights) {
            QVariantMap a { { "answerText", "x" } };
            // A null row leaves the key out altogether, which tests an answer without the mark as
            // well as one marked false.
            if (!r.isNull())
                a.insert("right", r);
            answers << a;
        }
        QCOMPARE(call("choiceStars", { answers, selected }).toInt(), stars);
    }

    void rolePlayPasses()
    {
        const QVariantMap r = run("passesKeepTheirScores").toMap();
        // Four requests were sent and four answers arrive in the same order. The first two belong
        // to the pass that ended early, so they are refused and the scores 20 and 30 reach no
        // line.
        QCOMPARE(r.value("dropped").toList(), (QVariantList { false, false }));
        QCOMPARE(r.value("kept").toList(), (QVariantList { true, true }));
        QCOMPARE(r.value("scores").toList().value(0).toInt(), 80);
        QCOMPARE(r.value("scores").toList().value(1).toInt(), 60);
        QCOMPARE(r.value("outstanding").toInt(), 0);
        // The role's grade is the average of its lines in the current pass, (80 + 60) / 2 = 70.
        QCOMPARE(r.value("grade").toInt(), 70);
        // One line without a score fails the whole role, even though the other line got 90.
        QCOMPARE(run("silentLineFails").toInt(), -1);
        const QVariantList answers { QVariantMap { { "score", 80 } }, QVariantMap { { "score", 51 } } };
        // The average of 80 and 51 is 65.5 and the half is dropped, not rounded up to 66.
        QCOMPARE(call("rolePlayScore", { QVariant(answers) }).toInt(), 65);
    }
};

int main(int argc, char **argv)
{
    // The QML engine needs an application object. The host imports just QtQml and shows nothing,
    // so the core one is enough and no display is required.
    QCoreApplication app(argc, argv);
    TestOutlineRules test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_outlinerules.moc"
