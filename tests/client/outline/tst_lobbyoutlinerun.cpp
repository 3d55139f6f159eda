// A whole preview and a whole review of the demo lesson in the real lobby
// window after the demo student signed in (LobbyFixture), spoken into a
// private sound server (SoundRig) with espeak-ng speech and scored by the
// school server (scenario scores and delays):
// - every preview item recorded and stopped at the ring, each upload a
//   16 kHz mono WAV with sound in it, each item's stars those of its score,
//   and the preview result after the last item;
// - the review's four exercises, each of whose model voice first answers 404:
//   the error shows, the exercise waits, and once the file is back the
//   speaker plays it and the child goes on: a read-aloud recorded twice (the
//   newer score counts), a wrong choice that then plays the question and the
//   right answer, a sentence built in order, and a role-play whose first pass
//   the child leaves through the navigation bar while its first score is
//   still delayed at the server; the child records the read-aloud again
//   meanwhile, and the late score grades neither it nor the passes after it;
//   the record saved at the server with the stars and mark of these answers,
//   and the summary read back by OCR.
#include "LobbyOutline.h"
#include "QCefView.h"
#include "SoundRig.h"
#include "lobby/COutlineWindow.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <functional>
#include <utility>

#include <QtTest>

class TestLobbyOutlineRun : public QObject
{
    Q_OBJECT

    SoundRig m_rig;
    LobbyFixture m_lobby;
    QTemporaryDir m_speech;

    LobbyOutline m_outline { m_lobby };

    // The visible item of that name on the outline's page (views that a
    // loader replaced are no longer visible).
    QQuickItem *shown(const QString &name) { return m_lobby.item(name); }
    bool clickShown(const QString &name) { return QuickInput::click(m_lobby.window(), shown(name)); }

    // The lobby's class tip of the lesson about to start comes back over the
    // outline now and then; the child closes it (its first look kept).
    void closeClassTip()
    {
        if (!m_lobby.item("classTipsOverlay"))
            return;
        static int seen = 0;
        if (seen++ == 0)
            keep("lobby-outline-class-tip-over.png");
        QVERIFY(m_lobby.dismissClassTips());
    }

    QImage keep(const QString &name) { return m_outline.keep(name, 600); }

    QString speech(const QString &name, const QString &words)
    {
        return LobbyOutline::speech(m_speech.filePath(name + ".wav"), words);
    }

    // The next score request(s) at that path answer with these scores, the
    // first after `delayMs`.
    bool scoreNext(const QString &path, const QList<int> &scores, int delayMs = 0)
    {
        for (int i = 0; i < scores.size(); ++i) {
            QJsonObject s { { "method", "POST" },
                            { "path", path },
                            { "times", 1 },
                            { "options", QJsonObject { { "score", scores.at(i) } } } };
            if (i == 0 && delayMs > 0)
                s.insert("delayMs", delayMs);
            if (!m_lobby.server().addScenario(s))
                return false;
        }
        return true;
    }

    // The recording that is on (its ring shown) gets the speech, then the
    // child stops it at the ring; true when it ended as stopped by the user.
    bool speakAndStopAtRing(const QString &file, QSignalSpy &stopped)
    {
        m_rig.play(file);
        QQuickItem *bar = shown("recordBar");
        if (!bar || !QTest::qWaitFor([bar] { return bar->property("stoppable").toBool(); }, 5000))
            return false;
        QTest::qWait(1500);
        const int before = stopped.size();
        closeClassTip();
        if (!QuickInput::click(m_lobby.window(), bar->findChild<QQuickItem *>("ring"))
            || !QTest::qWaitFor([&] { return stopped.size() > before; }, 5000))
            return false;
        m_rig.stopPlayers();
        return stopped.last().at(0).toInt() == int(kxAudio::Audio_ErrorCode_UserStop);
    }

    // The outline's audio loading overlay is down: while a player loads it
    // takes every click (the model voices load from the server).
    bool audioLoaded() { return outlineAudioLoaded(m_outline.root()); }

    static int images(QQuickItem *row)
    {
        int n = 0;
        for (QQuickItem *child : row ? row->childItems() : QList<QQuickItem *>())
            n += child->inherits("QQuickImage") ? 1 : 0;
        return n;
    }

    QQuickItem *review() { return m_outline.page(); }
    QQuickItem *exercise()
    {
        QQuickItem *page = review();
        return page ? page->property("exerciseItem").value<QQuickItem *>() : nullptr;
    }
    bool waitExercise(const QString &name)
    {
        return QTest::qWaitFor([&] { return exercise() && exercise()->objectName() == name; }, 10000);
    }
    QVariantMap result(int index) { return review()->property("results").toList().value(index).toMap(); }
    QVariantMap content() { return exercise()->property("content").toMap(); }

    // The model voice of that name answers 404 until the scenarios are reset.
    bool voiceMissing(const QString &file)
    {
        return m_lobby.server().addScenario(
            { { "method", "GET" }, { "path", "/files/outline/audio/" + file }, { "status", 404 } });
    }
    // The current exercise's model voice failed: the error (containing
    // `error`) shows and goes, and the exercise is not heard.
    void voiceFailed(const QString &error, const QString &grab)
    {
        QObject *text = review()->findChild<QObject *>("messageText");
        QQuickItem *message = m_outline.inPage("outlineMessage");
        QVERIFY(text && message);
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return message->property("shownType").toString() == "error"
                             && text->property("text").toString().contains(error);
                     },
                     20000),
                 qPrintable(text->property("text").toString()));
        keep(grab);
        QVERIFY(m_outline.overlayClear()); // the error box goes after 3 s
        QVERIFY(!exercise()->property("heard").toBool());
    }
    // After a failed voice `dead` holds (what the child cannot do yet); then
    // the file is back, and the speaker plays the voice to its end.
    void retryAtSpeaker(const std::function<bool()> &dead)
    {
        QVERIFY(dead());
        QVERIFY(!exercise()->property("heard").toBool());
        QVERIFY(m_lobby.server().reset());
        closeClassTip();
        QVERIFY(audioLoaded());
        QVERIFY(clickShown("speakerButton"));
        QTRY_VERIFY_WITH_TIMEOUT(exercise()->property("heard").toBool(), 30000);
    }

    // A read-aloud recording scored `score` (`stars`) at the server: the
    // trophy plays the recording and the grade's sound, and the result takes
    // the score as attempt `attempt`.
    void recordReadAloud(const QString &speechFile, int score, int stars, int attempt, QSignalSpy &started,
                         QSignalSpy &stopped, QSignalSpy &scored, int scoreWaitMs)
    {
        QVERIFY(scoreNext("/material/api/score", { score }));
        const int startedBefore = started.size();
        const int scoredBefore = scored.size();
        closeClassTip();
        QVERIFY(QuickInput::click(m_lobby.window(), shown("recordButton")));
        QTRY_VERIFY_WITH_TIMEOUT(started.size() > startedBefore, 5000);
        QVERIFY(speakAndStopAtRing(speechFile, stopped));
        QTRY_VERIFY_WITH_TIMEOUT(scored.size() > scoredBefore, scoreWaitMs);
        if (attempt == 1)
            keep("lobby-review-read-trophy.png");
        QQuickItem *read = exercise();
        QTRY_VERIFY_WITH_TIMEOUT(read->property("awaitingTrophy").toBool(), scoreWaitMs);
        const QStringList played = outlineSoundsPlayed(
            review()->findChild<QObject *>("trophyPlayer"),
            [read] { return !read->property("awaitingTrophy").toBool(); }, 30000);
        QVERIFY2(!read->property("awaitingTrophy").toBool(), qPrintable(played.join(' ')));
        QCOMPARE(played,
                 QStringList({ read->property("recording").toString(), LobbyOutline::gradeSound(stars) }));
        QTRY_COMPARE_WITH_TIMEOUT(result(0).value("content").toMap().value("count").toInt(), attempt, 30000);
        QCOMPARE(result(0).value("content").toMap().value("score").toInt(), score);
        QVERIFY(m_outline.overlayClear());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(!qEnvironmentVariableIsEmpty("DISPLAY"));
        QVERIFY(m_speech.isValid());
        // The notice and grade sounds beside the program, as the installed
        // client has them.
        QVERIFY(QFile::link(TestEnv::binDir() + "/sound", ProgramCopy::folder() + "/sound"));
        // Before any sound: the lobby's players and the recorder use the rig.
        QVERIFY2(m_rig.start(), qPrintable(m_rig.errorText()));
        QVERIFY(m_lobby.start());
        QVERIFY(m_lobby.signIn());
    }

    void cleanupTestCase() { m_rig.stop(); }

    // Each of the five items: the teacher's voice, the child's recording
    // stopped at the ring, its upload and its stars; after the last one the
    // preview result, and OK closes the outline.
    void previewEveryItem()
    {
        QVERIFY(!m_lobby.server().request("POST", "/__voices/reset").isNull());
        QTRY_VERIFY_WITH_TIMEOUT(m_lobby.item("cardOutline"), 15000);
        QVERIFY(m_lobby.click("cardOutline"));
        QVERIFY(m_outline.waitPage("outlineContent"));
        QTest::qWait(1500); // its answer and pictures
        closeClassTip();
        QVERIFY(clickShown("previewButton"));
        QVERIFY(m_outline.waitPage("outlinePreview"));

        struct Item
        {
            const char *text;
            const char *spoken;
            int mapId;
            int score;
            int stars;
        };
        const Item items[] = { { "Rr", "R, R, R", 41, 90, 3 },
                               { "red", "red, red", 42, 55, 2 },
                               { "blue", "blue, blue", 43, 20, 1 },
                               { "green", "green, green", 44, 75, 3 },
                               { "The sky is blue.", "The sky is blue.", 45, 5, 0 } };
        QSignalSpy started(m_outline.controller(), &COutlineWindow::signalStartRecord);
        QSignalSpy stopped(m_outline.controller(), &COutlineWindow::signalStopRecord);
        QSignalSpy scored(m_outline.controller(), &COutlineWindow::responseSubmitPreviewVoice);
        QSignalSpy total(m_outline.controller(), &COutlineWindow::responseGetPreviewScore);
        QSignalSpy offline(m_outline.controller(), &COutlineWindow::signalOffline);
        int index = 0;
        for (const Item &it : items) {
            const QString file = speech(QString("preview%1").arg(index), it.spoken);
            QVERIFY(!file.isEmpty());
            QTRY_VERIFY_WITH_TIMEOUT(shown("previewItem")
                                         && shown("previewItem")->property("enText").toString() == it.text,
                                     10000);
            QQuickItem *item = shown("previewItem");
            QCOMPARE(m_outline.controller()->property("currentPreview_prepare_map_id").toInt(), it.mapId);
            QTRY_VERIFY_WITH_TIMEOUT(item->property("heard").toBool(), 20000);
            QVERIFY(scoreNext(QString("/previews/v1/score/%1/").arg(it.mapId), { it.score }));
            const int scoredBefore = scored.size();
            const int startedBefore = started.size();
            closeClassTip();
            QVERIFY(QuickInput::click(m_lobby.window(), shown("recordButton")));
            QTRY_VERIFY_WITH_TIMEOUT(started.size() > startedBefore, 5000);
            QVERIFY2(speakAndStopAtRing(file, stopped), it.text);
            QTRY_VERIFY_WITH_TIMEOUT(scored.size() > scoredBefore, 20000);
            QCOMPARE(scored.last().at(0).toInt(), 0);
            QTRY_COMPARE_WITH_TIMEOUT(item->property("grade").toInt(), it.stars, 10000);
            // The result box shows the stars, then goes; the item keeps them.
            QTRY_VERIFY(shown("resultBox"));
            QCOMPARE(images(shown("resultBox")->findChild<QQuickItem *>("resultStars")), it.stars);
            keep(QString("lobby-preview-item%1-scored.png").arg(index));
            // It plays the child's recording, then the grade's sound, and
            // goes when they have played to their ends.
            const QStringList played = m_outline.resultSounds();
            QVERIFY2(m_outline.overlayClear(), qPrintable(played.join(' ')));
            QCOMPARE(
                played,
                QStringList({ item->property("recording").toString(), LobbyOutline::gradeSound(it.stars) }));
            QCOMPARE(images(item->findChild<QQuickItem *>("itemStars")), it.stars);
            if (index == 0)
                keep("lobby-preview-item0-after.png");
            closeClassTip();
            QVERIFY(QuickInput::click(m_lobby.window(), item->findChild<QQuickItem *>("nextButton")));
            ++index;
        }

        const QJsonArray voices
            = QJsonDocument::fromJson(m_lobby.server().request("GET", "/__voices")).array();
        QCOMPARE(voices.size(), 5);
        for (int i = 0; i < voices.size(); ++i) {
            const QJsonObject v = voices.at(i).toObject();
            QCOMPARE(v.value("path").toString(), QString("/previews/v1/score/%1/").arg(items[i].mapId));
            const QJsonObject wav = v.value("wav").toObject();
            QCOMPARE(wav.value("rate").toInt(), 16000);
            QCOMPARE(wav.value("channels").toInt(), 1);
            QVERIFY2(wav.value("peak").toDouble() > 0.05, qPrintable(QJsonDocument(v).toJson()));
        }

        // The last item's OK asks for the preview's score: the result page
        // with its stars (the server's average 86) and the items' texts.
        QTRY_VERIFY_WITH_TIMEOUT(!total.isEmpty(), 20000);
        QCOMPARE(total.first().at(0).toInt(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(shown("previewResult"), 10000);
        QTest::qWait(800);
        const QImage page = keep("lobby-preview-result.png");
        QCOMPARE(images(shown("previewResult")->findChild<QQuickItem *>("resultStars")), 3);
        const QString texts
            = shown("resultTexts") ? shown("resultTexts")->property("text").toString() : QString();
        for (const Item &it : items)
            QVERIFY2(texts.contains(it.text), qPrintable(texts));
        QCOMPARE(m_lobby.flatPicture(page, { "resultStars" }), QString());

        // OK closes the outline (unless the lobby closed it already for the
        // lesson about to start).
        if (m_outline.root()->isVisible()) {
            closeClassTip();
            QVERIFY(QuickInput::click(m_lobby.window(),
                                      shown("previewResult")->findChild<QQuickItem *>("okButton")));
        } else {
            qWarning("the outline closed by itself on the preview result");
        }
        QTRY_VERIFY_WITH_TIMEOUT(!offline.isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_outline.root()->isVisible(), 10000);
        QVERIFY(m_lobby.dismissClassTips());
    }

    // The read-aloud twice (90, then 30: the newer counts), the choice
    // answered wrong, the sentence built in order.
    void reviewFirstThreeExercises()
    {
        QTRY_VERIFY_WITH_TIMEOUT(m_lobby.item("cardOutline"), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_lobby.item("mainWindow")->property("blocked").toBool(), 10000);
        closeClassTip();
        QVERIFY(m_lobby.click("cardOutline"));
        QVERIFY(m_outline.waitPage("outlineContent"));
        QTest::qWait(1500); // its answer and pictures
        QVERIFY(voiceMissing("red.mp3"));
        closeClassTip();
        QVERIFY(clickShown("reviewButton"));
        QVERIFY(m_outline.waitPage("outlineReview"));
        // The first review shows the bar's guide (the bar hidden under it);
        // the read-aloud's missing voice shows its error over it; then a
        // click takes the guide away.
        QTRY_VERIFY(shown("navbarGuide"));
        QVERIFY(!shown("reviewNavbar"));
        keep("lobby-review-guide.png");
        QVERIFY(waitExercise("reviewRead"));
        voiceFailed("请点击小喇叭重试", "lobby-review-read-voice-failed.png");
        if (QTest::currentTestFailed())
            return;
        closeClassTip();
        QVERIFY(clickShown("navbarGuide"));
        QTRY_VERIFY(!shown("navbarGuide"));
        QVERIFY(shown("reviewNavbar"));
        QVERIFY(shown("reviewGround")); // under every exercise but the role-play

        QSignalSpy started(m_outline.controller(), &COutlineWindow::signalStartRecord);
        QSignalSpy stopped(m_outline.controller(), &COutlineWindow::signalStopRecord);
        QSignalSpy scored(m_outline.controller(), &COutlineWindow::responseReviewScore);
        const QString red = speech("red", "red, red, red");
        QVERIFY(!red.isEmpty());
        // The teacher's voice is missing: no recording until the speaker
        // played it.
        retryAtSpeaker([this] { return !shown("recordButton")->isEnabled(); });
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!m_lobby.server().request("POST", "/__voices/reset").isNull());
        int attempt = 0;
        for (const auto &[score, stars] : { std::pair { 90, 3 }, std::pair { 30, 1 } }) {
            recordReadAloud(red, score, stars, ++attempt, started, stopped, scored, 20000);
            if (QTest::currentTestFailed())
                return;
        }
        keep("lobby-review-read.png");
        const QJsonArray voices
            = QJsonDocument::fromJson(m_lobby.server().request("GET", "/__voices")).array();
        QCOMPARE(voices.size(), 2);
        for (const QJsonValue &v : voices)
            QVERIFY2(v.toObject().value("wav").toObject().value("peak").toDouble() > 0.05,
                     qPrintable(QJsonDocument(v.toObject()).toJson()));

        // The choice answered "red", a wrong answer; its question's voice
        // first missing, so that an answer cannot be picked.
        QVERIFY(voiceMissing("q-sky.mp3"));
        closeClassTip();
        QVERIFY(QuickInput::click(m_lobby.window(), exercise()->findChild<QQuickItem *>("nextButton")));
        QVERIFY(waitExercise("reviewChoice"));
        QQuickItem *wrong = nullptr;
        const QVariantList answers = exercise()->property("answers").toList();
        for (int i = 0; i < answers.size(); ++i) {
            if (answers.at(i).toMap().value("answerText").toString() == "red")
                wrong = shown(QString("answer%1").arg(i));
        }
        QVERIFY(wrong);
        voiceFailed("请点击小喇叭重试", "lobby-review-choice-voice-failed.png");
        if (QTest::currentTestFailed())
            return;
        retryAtSpeaker([&] {
            return QuickInput::click(m_lobby.window(), wrong)
                && exercise()->property("selected").toInt() == -1;
        });
        if (QTest::currentTestFailed())
            return;
        keep("lobby-review-choice-ready.png");
        closeClassTip();
        QVERIFY(QuickInput::click(m_lobby.window(), wrong));
        keep("lobby-review-choice.png");
        closeClassTip();
        QObject *answerList = exercise()->findChild<QObject *>("answerPlaylist");
        QVERIFY(answerList);
        QVERIFY(QuickInput::click(m_lobby.window(), exercise()->findChild<QQuickItem *>("confirmButton")));
        // Graded: the answer panel plays the question, then the right answer.
        const QStringList afterGrading = outlineSoundsPlayed(
            answerList, [&] { return !result(1).isEmpty() && !answerList->property("running").toBool(); },
            40000);
        QVERIFY(!result(1).isEmpty());
        QCOMPARE(result(1).value("content").toMap().value("isRight").toBool(), false);
        QCOMPARE(afterGrading,
                 QStringList({ content().value("voiceURL").toString(),
                               answers.at(1).toMap().value("answerVoice").toString() }));
        QVERIFY(answers.at(1).toMap().value("right").toBool());
        keep("lobby-review-choice-answer.png");

        // The sentence: the tiles tapped in the sentence's order, once its
        // voice that first failed was played.
        QVERIFY(voiceMissing("grass.mp3"));
        closeClassTip();
        QVERIFY(QuickInput::click(m_lobby.window(), exercise()->findChild<QQuickItem *>("nextButton")));
        QVERIFY(waitExercise("reviewSort"));
        voiceFailed("请点击小喇叭重试", "lobby-review-sort-voice-failed.png");
        if (QTest::currentTestFailed())
            return;
        retryAtSpeaker([this] {
            return clickShown("tile0")
                && exercise()->property("slots").toList().count(-1)
                == exercise()->property("words").toList().size();
        });
        if (QTest::currentTestFailed())
            return;
        const QVariantList words = exercise()->property("words").toList();
        for (int rank = 1; rank <= words.size(); ++rank) {
            for (int i = 0; i < words.size(); ++i) {
                if (words.at(i).toMap().value("rank").toInt() == rank) {
                    closeClassTip();
                    QVERIFY(audioLoaded()); // the last tile's voice
                    QVERIFY(clickShown(QString("tile%1").arg(i)));
                }
            }
        }
        keep("lobby-review-sort.png");
        QTRY_VERIFY_WITH_TIMEOUT(!result(2).isEmpty(), 20000);
        QVERIFY(result(2).value("content").toMap().value("isRight").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(!exercise()->property("awaitingTrophy").toBool(), 20000);
    }

    // The role-play: the child's first line of a pass is scored late (the
    // server waits 20 s), and the child leaves for another exercise during
    // the pass and comes back. That late score belongs to the left pass: the
    // next passes, Tom's lines 60 and 40 (grade 50) and Amy's 100 and 80
    // (grade 90), keep their own grades.
    void rolePlayAcrossACancelledPass()
    {
        closeClassTip();
        QVERIFY(audioLoaded());
        QVERIFY(voiceMissing("talk1.mp3"));
        QVERIFY(QuickInput::click(m_lobby.window(), exercise()->findChild<QQuickItem *>("nextButton")));
        QVERIFY(waitExercise("reviewRoleplay"));
        // The first line's voice is missing: the dialogue stops there, and
        // the role-play waits for the speaker above the picture.
        QVERIFY(!shown("reviewGround"));
        voiceFailed("获取对话读音失败", "lobby-review-roleplay-voice-failed.png");
        if (QTest::currentTestFailed())
            return;
        retryAtSpeaker([this] { return shown("roleplayButton") && !shown("roleplayButton")->isEnabled(); });
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(shown("roleplayButton"));
        keep("lobby-review-roleplay.png");
        const QString line = speech("line", "What colour is it?");
        QVERIFY(!line.isEmpty());
        QSignalSpy started(m_outline.controller(), &COutlineWindow::signalStartRecord);
        QSignalSpy stopped(m_outline.controller(), &COutlineWindow::signalStopRecord);
        QSignalSpy scored(m_outline.controller(), &COutlineWindow::responseReviewScore);
        QVERIFY(!m_lobby.server().request("POST", "/__voices/reset").isNull());

        // The left pass: its first line's score waits at the server.
        QVERIFY(scoreNext("/material/api/score", { 5 }, 15000));
        closeClassTip();
        QVERIFY(clickShown("roleplayButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!started.isEmpty(), 10000);
        keep("lobby-review-roleplay-recording.png");
        QVERIFY(speakAndStopAtRing(line, stopped));
        // While Amy's line plays (a recording's overlay takes every click),
        // the child goes to the read-aloud on the bar.
        QTRY_VERIFY_WITH_TIMEOUT(exercise()->property("playing").toInt() == 1
                                     && !exercise()->property("recordingNow").toBool(),
                                 15000);
        // Its voice loads first (the loading overlay takes clicks meanwhile).
        QVERIFY(audioLoaded());
        QVERIFY(exercise()->property("playing").toInt() == 1
                && !exercise()->property("recordingNow").toBool());
        closeClassTip();
        QVERIFY(clickShown("navEntry0"));
        QVERIFY(waitExercise("reviewRead"));
        // The child records the read-aloud again: its score comes after the
        // late one (the worker asks one at a time) and is its own, 77.
        QTRY_VERIFY_WITH_TIMEOUT(!exercise()->property("animating").toBool(), 5000);
        QVERIFY(audioLoaded());
        recordReadAloud(speech("red", "red, red, red"), 77, 3, 3, started, stopped, scored, 40000);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(scored.size(), 2); // the late one, then the read-aloud's
        closeClassTip();
        QVERIFY(audioLoaded());
        QVERIFY(clickShown("navEntry3"));
        QVERIFY(waitExercise("reviewRoleplay"));
        QTRY_VERIFY_WITH_TIMEOUT(exercise()->property("heard").toBool(), 60000);
        QTRY_VERIFY(shown("roleplayButton"));

        // The next passes, Tom then Amy, each line stopped at the ring.
        QVERIFY(scoreNext("/material/api/score", { 60, 40, 100, 80 }));
        closeClassTip();
        QVERIFY(clickShown("roleplayButton"));
        QElapsedTimer timer;
        timer.start();
        int spoken = 0;
        while (result(3).isEmpty() && timer.elapsed() < 150000) {
            QQuickItem *view = exercise();
            if (view->property("recordingNow").toBool()) {
                QVERIFY(speakAndStopAtRing(line, stopped));
                ++spoken;
            } else if (view->property("passEnded").toBool() && !view->property("awaitingTrophy").toBool()) {
                QFAIL(
                    qPrintable("the pass failed: "
                               + review()->findChild<QObject *>("messageText")->property("text").toString()));
            }
            QTest::qWait(100);
        }
        {
            QQuickItem *view = exercise();
            QString state;
            for (const char *name :
                 { "playing", "lineIndex", "roleIndex", "passRunning", "recordPending", "recordingNow",
                   "scoring", "replaying", "passEnded", "awaitingTrophy", "readyGoRunning", "switching" })
                state += QString(" %1=%2").arg(name, view->property(name).toString());
            QVERIFY2(spoken == 4, qPrintable(QString("%1 lines spoken;").arg(spoken) + state));
        }
        const QVariantMap roleplay = result(3);
        QVERIFY2(!roleplay.isEmpty(), "the role-play did not end");
        const QVariantList grades = roleplay.value("content").toMap().value("answer").toList();
        QCOMPARE(grades.size(), 2);
        QMap<int, int> byRole;
        for (const QVariant &g : grades)
            byRole.insert(g.toMap().value("roleId").toInt(), g.toMap().value("score").toInt());
        QCOMPARE(byRole.value(1), 50);
        QCOMPARE(byRole.value(2), 90);
        QCOMPARE(roleplay.value("content").toMap().value("score").toInt(), 70);
        QCOMPARE(scored.size(), 6); // the late one and the read-aloud's too
        keep("lobby-review-roleplay-done.png");
        const QJsonArray uploads
            = QJsonDocument::fromJson(m_lobby.server().request("GET", "/__voices")).array();
        QCOMPARE(uploads.size(), 6);
        for (const QJsonValue &u : uploads) {
            const QJsonObject wav = u.toObject().value("wav").toObject();
            QCOMPARE(wav.value("rate").toInt(), 16000);
            QVERIFY2(wav.value("peak").toDouble() > 0.05, qPrintable(QJsonDocument(u.toObject()).toJson()));
        }
    }

    // Finishing saves the record at the server with the stars and mark of
    // the answers: read-aloud 77 (3 stars), wrong choice (0), right sentence
    // (3), role-play 50 and 90 (2 + 3); the mark (77 + 0 + 100 + 50 + 90) / 5.
    // The summary shows "复习时长" and "复习次数".
    void savedRecordAndSummary()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!exercise()->property("awaitingTrophy").toBool(), 20000);
        QTRY_VERIFY(exercise()->findChild<QQuickItem *>("nextButton")->isEnabled());
        closeClassTip();
        QVERIFY(QuickInput::click(m_lobby.window(), exercise()->findChild<QQuickItem *>("nextButton")));
        QTRY_VERIFY_WITH_TIMEOUT(shown("reviewSummary"), 20000);
        const QJsonArray saved = m_lobby.server().captured("/material/api/record/update");
        QCOMPARE(saved.size(), 1);
        const QJsonObject record
            = QJsonDocument::fromJson(saved.first().toObject().value("body").toString().toUtf8()).object();
        QCOMPARE(record.value("stars").toInt(), 3 + 0 + 3 + 2 + 3);
        QCOMPARE(record.value("mark").toInt(), (77 + 0 + 100 + 50 + 90) / 5);
        QCOMPARE(shown("summaryStars")->property("text").toString(), QString("x11"));
        QVERIFY(!shown("summaryTime")->property("text").toString().isEmpty());
        QTest::qWait(1200);
        const QImage shot = keep("lobby-review-summary.png");
        QCOMPARE(m_lobby.unreadText(shot, { "summaryTimeLabel", "summaryCountLabel" }, "chi_sim"), QString());

        closeClassTip();

        QVERIFY(clickShown("summaryOk"));
        QTRY_VERIFY_WITH_TIMEOUT(!shown("reviewSummary"), 10000);
        keep("lobby-review-after-summary.png");
    }
};

LOBBY_TEST_MAIN(TestLobbyOutlineRun)

#include "tst_lobbyoutlinerun.moc"
