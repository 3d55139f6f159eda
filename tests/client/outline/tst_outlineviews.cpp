// The outline's views in a host window of their own under Xvfb, driven by the
// real controller, worker and school server: the course material page with a
// flipped card, a preview item, its result stars and the preview result, each
// grabbed and read back (Tesseract) or checked for pictures.
//
// The suite runs from a copy of its program (config/interface.ini names the
// server; the sounds are linked beside it), with a private sound server.
#include "BaseWindow/WindowContext.h"
#include "BaseWindow/WindowUrls.h"
#include "GrabKeep.h"
#include "OutlineSoundsPlayed.h"
#include "ProgramCopy.h"
#include "QueuedSpy.h"
#include "SchoolServer.h"
#include "ScreenCheck.h"
#include "SoundRig.h"
#include "TestApp.h"
#include "TestEnv.h"
#include "common/CConfigManager.h"
#include "common/CGlobalLanguage.h"
#include "lobby/COutlineWindow.h"
#include "server/AsyncTask.h"
#include "services/ZorvanDataCenter.h"
#include "services/ZorvanServerTriggers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// A microphone volume held in memory: what is set is what the next read returns, so the outline
// can change it without a real device behind it.
class KeptVolume : public IOutlineMicVolume
{
public:
    int getRecordingDeviceVolume() override { return m_value; }
    int setRecordingDeviceVolume(int volume) override
    {
        m_value = volume;
        return 0;
    }

private:
    int m_value = 90;
};

// Receives the views' media error lines, as the main window does.
class LogSink : public QObject
{
    Q_OBJECT
public:
    // Lines pile up until a test clears them, so a check that the list is empty covers the time
    // since the last clear.
    QStringList lines;
    // Q_INVOKABLE makes it callable from QML, where this object is published as MainView.
    Q_INVOKABLE void onQmlLogInfo(const QString &line) { lines << line; }
};

// Reads the texts of a picture with Tesseract. Layout 11 looks for scattered pieces of text, which
// suits a whole page; callers that cut out a single line pass 7.
QString ocr(const QImage &image, const QString &language = QStringLiteral("chi_sim+eng"),
            const QString &layout = QStringLiteral("11"))
{
    // The folder and the picture in it are deleted on return, so the reading has to finish inside
    // this function.
    QTemporaryDir dir;
    const QString png = dir.filePath("grab.png");
    // Twice the size: the texts of a 1280 x 720 window are small for Tesseract.
    image.scaled(image.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(png);
    return ScreenCheck::readFile(png, language, layout);
}

// Tells loaded pictures from flat areas by counting colours. Every third pixel in both directions
// is enough for that and keeps the count quick.
int distinctColours(const QImage &image)
{
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3)
            seen.insert(image.pixel(x, y));
    }
    return seen.size();
}
} // namespace

class TestOutlineViews : public QObject
{
    Q_OBJECT

    SchoolServer m_server;
    SoundRig m_rig;
    // The outline window is given a plain pointer to this worker, so the worker has to outlive it.
    // The order of the members and cleanupTestCase both see to that.
    std::unique_ptr<AsyncTask> m_task;
    std::unique_ptr<COutlineWindow> m_outline;
    LogSink m_log;
    QQuickView m_view;
    WindowContext m_context;
    QTemporaryDir m_files;

    QQuickItem *root() const { return m_view.rootObject(); }
    // Asked for afresh at each use, because the page item is replaced when another page loads. It
    // is null while no page is there.
    QQuickItem *page() const { return root()->property("pageItem").value<QQuickItem *>(); }

    QImage grab(const QString &name)
    {
        // Gives running animations and the next frame time to finish. Tests that grab inside a
        // time window have to count these 300 ms.
        QTest::qWait(300);
        const QImage image = m_view.grabWindow();
        GrabKeep::keep(image, name);
        return image;
    }

    // Waits for the page loader to hold the page of that object name, and
    // for its pictures and voices to load.
    bool waitForPage(const QString &objectName)
    {
        // Polls for up to 20 s and returns false when the page never came. qWait keeps the event
        // loop running, without which the loader could not make progress.
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 20000) {
            if (page() && page()->objectName() == objectName) {
                QTest::qWait(1500);
                return true;
            }
            QTest::qWait(50);
        }
        return false;
    }

    // Clicks the middle of an item. A null item is recorded as a failure, but QVERIFY leaves just
    // this helper, so the calling test carries on to its next line.
    void click(QQuickItem *item)
    {
        QVERIFY(item);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&m_view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

private slots:
    void initTestCase()
    {
        // The server has to run first, because its address is written into the configuration
        // below.
        QVERIFY(m_server.start(false));
        const QByteArray ini
            = "[region]\ndomain=" + m_server.url().toUtf8() + "\n[analytics]\nsendInterval=3600000\n";
        QFile f(ProgramCopy::folder() + "/config/interface.ini");
        QVERIFY(QDir().mkpath(QFileInfo(f).absolutePath()));
        // The comparison with the size also catches a file that was written in part.
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(ini) == ini.size());
        // Closing flushes the text to disk before the program's code reads it.
        f.close();
        // The program looks for its sounds in a folder beside itself, and here that is the copy's
        // folder. The link makes the grade sounds and the record cue exist there.
        QFile::link(TestEnv::binDir() + "/sound", ProgramCopy::folder() + "/sound");
        QVERIFY2(m_rig.start(), qPrintable(m_rig.errorText()));
        // Installed before the QML is loaded, so that the pages are built with the texts the
        // checks look for.
        CGlobalLanguage::installTranslation(1);
        testApp()->center = QSharedPointer<ZorvanDataCenter>::create(1);

        m_task = std::make_unique<AsyncTask>();
        // The spy is made before the request is posted, so an answer that comes quickly cannot be
        // missed. The login below keeps the same order, and starts only after this answer has
        // arrived.
        QueuedSpy init(m_task.get(), &AsyncTask::responseInitTask);
        QMetaObject::invokeMethod(m_task.get(), "InitTask", Qt::QueuedConnection,
                                  Q_ARG(UserType, UserType_Student), Q_ARG(QString, "tst_outlineviews/1.0"),
                                  Q_ARG(QString, "{}"));
        QVERIFY(init.wait(20000));
        QueuedSpy login(m_task.get(), &AsyncTask::responseLogIn);
        QMetaObject::invokeMethod(m_task.get(), "LogIn", Qt::QueuedConnection, Q_ARG(QString, "13800000001"),
                                  Q_ARG(QString, "demo1234"), Q_ARG(QString, "86"), Q_ARG(QString, "中国"),
                                  Q_ARG(LoginWay, LoginWay_Password));
        QVERIFY(login.wait(20000));

        // The volume object moves into the window, which owns it from here on; the worker stays
        // with the test.
        m_outline = std::make_unique<COutlineWindow>(nullptr, m_task.get(), std::make_unique<KeptVolume>());
        ZorvanServerTriggers triggers;
        // Set before the page loads; materialPage expects the preview button to be visible.
        triggers.previewShow = true;
        m_outline->SetServerTriggers(triggers);

        // The pages are laid out for a width of 1920, so a 1280 window needs a factor of two
        // thirds. The height follows the same factor, 1080 to 720.
        const double zoom = 1280.0 / 1920.0;
        m_view.setResizeMode(QQuickView::SizeRootObjectToView);
        m_view.resize(1280, 720);
        // The context and the properties below have to be in place before setSource: the bindings
        // are evaluated while the file loads, and a name not yet set would be a reference error.
        m_context.create(&m_view, zoom);
        m_context.publish(&m_view, zoom, false);
        m_view.rootContext()->setContextProperty("OutlineWindow", m_outline.get());
        m_view.rootContext()->setContextProperty("OutlineUrl", getResourceUrl() + "Outline/");
        m_view.rootContext()->setContextProperty("MainView", &m_log);
        m_view.setSource(getQmlUrl("OutlineWindow/Outline.qml"));
        // The root object is null when the file did not load; the first of the view's errors is
        // then printed.
        QVERIFY2(root(),
                 qPrintable(m_view.errors().isEmpty() ? QString() : m_view.errors().first().toString()));
        m_view.show();
        // A window that is not exposed does not render, and the grabs would have nothing to show.
        QVERIFY(QTest::qWaitForWindowExposed(&m_view));
    }

    void cleanupTestCase()
    {
        // Unloads the QML first, because its bindings and players use the outline window and the
        // log object through plain pointers. The window goes next, then the worker it was given,
        // and the sound server last, when no player is left.
        m_view.setSource(QUrl());
        m_context.release();
        m_outline.reset();
        m_task.reset();
        m_rig.stop();
    }

    void materialPage()
    {
        // The later preview test works on the outline joined here, so the order of the test
        // functions matters.
        m_outline->JoinOutline(1, 1, 2, 3, 1767255000000LL, "cls-1001", "Colours", eOutlineType_All);
        QVERIFY(waitForPage("outlineContent"));
        QVERIFY(root()->isVisible());
        const QImage image = grab("outline_content.png");
        const QString text = ocr(image);
        QVERIFY2(text.contains(QStringLiteral("课程介绍")), qPrintable(text));
        QVERIFY2(text.contains("Colours"), qPrintable(text));
        // The word cards show their pictures.
        QQuickItem *cards = page()->findChild<QQuickItem *>("wordCards");
        // A hidden list would still have a size and could be mapped, so its visibility is checked
        // before its area is cut out of the picture.
        QVERIFY(cards && cards->isVisible());
        const QRectF area = cards->mapRectToScene(QRectF(0, 0, cards->width(), cards->height()));
        // A flat card with plain text has few colours; more than 20 in the sampled pixels means
        // that pictures were drawn.
        QVERIFY(distinctColours(image.copy(area.toRect())) > 20);
        QVERIFY(page()->findChild<QQuickItem *>("previewButton")->isVisible());
        QVERIFY(page()->findChild<QQuickItem *>("reviewButton")->isVisible());

        // The first word card turns to its texts and back after 3 s.
        QQuickItem *first = cards->childItems().value(0);
        QVERIFY(first);
        click(first);
        // Long enough for the turn to finish and, with the 300 ms of the grab, still well inside
        // the 3 s before the card turns back.
        QTest::qWait(1500);
        QCOMPARE(page()->property("flippedCard").toInt(), 1);
        const QImage flipped = grab("outline_card_flipped.png");
        const QString cardText
            = ocr(flipped.copy(first->mapRectToScene(QRectF(0, 0, first->width(), first->height()))
                                   .toRect()
                                   .adjusted(-10, -10, 10, 10)));
        // Either the word or its translation is enough, since the reading of such a small card may
        // miss one of them.
        QVERIFY2(cardText.contains("red") || cardText.contains(QStringLiteral("红")), qPrintable(cardText));
        QTRY_COMPARE_WITH_TIMEOUT(page()->property("flippedCard").toInt(), -1, 6000);

        // The left card scrolls, and shows it (its bar); the wheel takes it
        // to its end, where the last sentence stands whole inside the card.
        QQuickItem *intro = ScreenCheck::findItem(&m_view, "introFlick");
        // The text has to be taller than the card. Otherwise the view would be at its end from the
        // start and the scrolling would prove nothing.
        QVERIFY(intro && intro->property("contentHeight").toReal() > intro->height());
        const QPoint inIntro = intro->mapToScene(QPointF(intro->width() / 2, intro->height() / 2)).toPoint();
        // The end is reached when the lower edge of the visible part meets the end of the content.
        // One pixel of tolerance covers fractional positions.
        const auto atEnd = [intro] {
            return intro->property("contentY").toReal() + intro->height()
                >= intro->property("contentHeight").toReal() - 1;
        };
        // Sends one wheel step downwards at a time, -120 being one notch, and stops as soon as the
        // end is reached. The limit of 30 keeps a view that does not react from looping for ever.
        for (int turn = 0; turn < 30 && !atEnd(); ++turn) {
            QWheelEvent wheel(inIntro, m_view.mapToGlobal(inIntro), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(&m_view, &wheel);
            QTest::qWait(50);
        }
        // The view may still be gliding or springing back after the last step, so the positions
        // are read once it rests.
        QTRY_VERIFY(atEnd() && !intro->property("moving").toBool());
        QQuickItem *hints = ScreenCheck::findItem(&m_view, "introHints");
        // At the end there is more text above and none below, and the hints must say just that.
        QVERIFY(hints && hints->property("scrolls").toBool() && hints->property("moreAbove").toBool()
                && !hints->property("moreBelow").toBool());
        QQuickItem *last = ScreenCheck::findItem(&m_view, "sentenceLine0");
        QVERIFY(last);
        // Both rectangles are mapped to the scene, because the sentence moves with the scrolled
        // content and the card does not. In their own coordinates they could not be compared.
        const QRectF card = intro->mapRectToScene(QRectF(0, 0, intro->width(), intro->height()));
        const QRectF line = last->mapRectToScene(QRectF(0, 0, last->width(), last->height()));
        QVERIFY2(card.contains(line),
                 qPrintable(QString("%1,%2 %3x%4 in %5,%6 %7x%8")
                                .arg(line.x())
                                .arg(line.y())
                                .arg(line.width())
                                .arg(line.height())
                                .arg(card.x())
                                .arg(card.y())
                                .arg(card.width())
                                .arg(card.height())));
        const QImage scrolled = grab("outline_content_scrolled.png");
        const QString sentence = ocr(scrolled.copy(line.toRect().adjusted(-6, -6, 6, 10)), "eng", "7");
        // Both sides go through comparable(), so the reading and the expected sentence are brought
        // to the same form first.
        QVERIFY2(ScreenCheck::comparable(sentence).contains(ScreenCheck::comparable("1. The sky is blue.")),
                 qPrintable(sentence));

        // The review request's loading view is the lobby's: loading without a
        // cancel button, then a failed answer's retry state with it.
        QQuickItem *loading = root()->findChild<QQuickItem *>("reviewLoading");
        QVERIFY(loading);
        // The loading view is put into its state directly, so no review request is sent and no
        // answer can arrive in the middle of the checks.
        QVERIFY(QMetaObject::invokeMethod(loading, "showState", Q_ARG(QVariant, "loading"),
                                          Q_ARG(QVariant, QStringLiteral("进入复习中"))));
        QVERIFY(loading->isVisible());
        QVERIFY(!loading->findChild<QQuickItem *>("cancelButton")->isVisible());
        grab("outline_review_loading.png");
        // Emits the window's own signal with a failed answer in place of a request that times out.
        // The handler runs within the emit, so the state can be read on the next line.
        emit m_outline->responseGetReviewRecord(28, QStringLiteral("网络连接超时"), QString());
        QCOMPARE(loading->property("state").toString(), QString("retry"));
        QVERIFY(loading->findChild<QQuickItem *>("retryButton")->isVisible());
        QQuickItem *cancel = loading->findChild<QQuickItem *>("cancelButton");
        QVERIFY(cancel->isVisible());
        grab("outline_review_loading_retry.png");
        click(cancel);
        QTRY_VERIFY(!loading->isVisible());
    }

    void previewItemAndResult()
    {
        QVERIFY(QMetaObject::invokeMethod(root(), "showPreview"));
        QVERIFY(waitForPage("outlinePreview"));
        // Entering the preview sets this flag on the window, and it has to stay set until the
        // preview is really left.
        QCOMPARE(m_outline->property("inPreview").toInt(), 1);
        QCOMPARE(m_outline->property("currentPreview_prepare_map_id").toInt(), 41);
        const QImage item = grab("outline_preview_item.png");
        QVERIFY2(ocr(item, "eng").contains("Rr"), qPrintable(ocr(item, "eng")));

        // Back on an item asks first, in the lobby's popup; cancel keeps the item.
        click(page()->findChild<QQuickItem *>("backButton"));
        // Looked up after the click, and the wait below covers the time the popup needs to appear.
        QQuickItem *confirm = page()->findChild<QQuickItem *>("leaveConfirm");
        QTRY_VERIFY(confirm && confirm->isVisible());
        const QImage popup = grab("outline_preview_leave.png");
        QQuickItem *box = confirm->findChild<QQuickItem *>("popupBox");
        // Just the box is read, so the text of the page behind it cannot satisfy the check.
        const QString popupText = ocr(
            popup.copy(box->mapRectToScene(QRectF(0, 0, box->width(), box->height())).toRect()), "chi_sim");
        QVERIFY2(popupText.contains(QStringLiteral("退出")), qPrintable(popupText));
        click(confirm->findChild<QQuickItem *>("popupCancel"));
        QTRY_VERIFY(!confirm->isVisible());
        QCOMPARE(m_outline->property("inPreview").toInt(), 1);

        // A score comes back for the child's recording: its stars show.
        QQuickItem *previewItem = page()->findChild<QQuickItem *>("previewItem");
        QVERIFY(previewItem);
        const QString recording = m_files.filePath("recording.wav");
        // A real sound of 1.5 s at 16000 samples per second, because the result box plays the
        // recording and waits for its end.
        QVERIFY(SoundRig::makeSound(recording, { "synth", "1.5", "sine", "440", "vol", "0.5" }, 16000));
        // Set before the score arrives, since the result box takes the recording from the item
        // when it opens.
        previewItem->setProperty("recording", recording);
        // A score of 86 is in the range from 70 to 100 and so gives grade 3, which the three stars
        // below repeat on screen.
        emit m_outline->responseSubmitPreviewVoice(0, QString(), "{\"score\":86}");
        QCOMPARE(previewItem->property("grade").toInt(), 3);
        QQuickItem *stars = page()->findChild<QQuickItem *>("resultStars");
        QVERIFY(stars);
        QTRY_VERIFY(stars->isVisible());
        // The children are filtered by class, because the list may also hold items that draw
        // nothing, such as the repeater that makes the stars.
        int shown = 0;
        for (QQuickItem *star : stars->childItems())
            shown += star->inherits("QQuickImage") ? 1 : 0;
        QCOMPARE(shown, 3);
        // The box lies over the picture: the word and its translation stay
        // in sight.
        QQuickItem *resultBox = page()->findChild<QQuickItem *>("resultBox");
        const auto inScene
            = [](QQuickItem *i) { return i->mapRectToScene(QRectF(0, 0, i->width(), i->height())); };
        for (const char *name : { "enText", "zhText" })
            QVERIFY2(!inScene(resultBox).intersects(inScene(previewItem->findChild<QQuickItem *>(name))),
                     name);
        grab("outline_preview_stars.png");
        QVERIFY(page()->findChild<QQuickItem *>("nextButton")->isEnabled());
        // The box plays the recording, then the grade's sound (a file beside
        // the program), and goes when they have played to their ends.
        QQuickItem *message = page()->findChild<QQuickItem *>("outlineMessage");
        QObject *resultPlayer = message->findChild<QObject *>("resultPlayer");
        QVERIFY(resultPlayer);
        // The predicate turns true when the message has no type any more, which means the box has
        // closed; 20 s is the limit for both sounds.
        const QStringList played = outlineSoundsPlayed(
            resultPlayer, [message] { return message->property("shownType").toString().isEmpty(); }, 20000);
        // Checked again afterwards, because the wait can also end by its limit with the box still
        // open.
        QVERIFY2(message->property("shownType").toString().isEmpty(), qPrintable(played.join(' ')));
        QCOMPARE(played, QStringList({ recording, getAppPath() + "sound/gradeExcellent.mp3" }));
        // The record cue too.
        QObject *cue = previewItem->findChild<QObject *>("cuePlayer");
        QVERIFY(cue);
        // The source must be a file that exists on disk. A bare path would have been resolved
        // against the QML file's own address and would point at no such file.
        const QUrl cueUrl = cue->property("source").toUrl();
        QVERIFY2(cueUrl.isLocalFile() && QFileInfo::exists(cueUrl.toLocalFile()),
                 qPrintable(cueUrl.toString()));

        // The last item's next asks for the score; its answer shows the result.
        QSignalSpy score(m_outline.get(), &COutlineWindow::responseGetPreviewScore);
        // Jumps straight to the last item. The step after it has nowhere to go, so it asks for the
        // score instead.
        QVERIFY(QMetaObject::invokeMethod(page(), "showItem", Q_ARG(QVariant, 4)));
        QVERIFY(QMetaObject::invokeMethod(page(), "nextItem"));
        QVERIFY(score.wait(20000));
        QTRY_VERIFY(page()->findChild<QQuickItem *>("previewResult"));
        QTest::qWait(1000);
        const QImage result = grab("outline_preview_result.png");
        const QString text = ocr(result, "eng");
        QVERIFY2(text.contains("sky"), qPrintable(text));
        // Searched below the result page, because a preview item has a child called resultStars
        // too and a search from the page might find that one.
        QQuickItem *resultStars
            = page()->findChild<QQuickItem *>("previewResult")->findChild<QQuickItem *>("resultStars");
        QVERIFY(resultStars);
        int resultShown = 0;
        for (QQuickItem *star : resultStars->childItems())
            resultShown += star->inherits("QQuickImage") ? 1 : 0;
        QCOMPARE(resultShown, 3); // recentlyAverageScore 86

        // The lesson audio answers 404: play shows the network error and
        // logs the player's error.
        QVERIFY(m_server.addScenario(
            { { "path", "/files/outline/audio/preview-7001.mp3" }, { "times", -1 }, { "status", 404 } }));
        click(page()->findChild<QQuickItem *>("previewResult")->findChild<QQuickItem *>("playButton"));
        QQuickItem *resultMessage = page()->findChild<QQuickItem *>("outlineMessage");
        QTRY_COMPARE_WITH_TIMEOUT(resultMessage->property("shownType").toString(), QString("error"), 20000);
        QCOMPARE(resultMessage->findChild<QObject *>("messageText")->property("text").toString(),
                 QStringLiteral("网络好像有点问题，请检查网络后重试~"));
        grab("outline_preview_result_error.png");
        // The message and the log line need not arrive at the same moment, so the log is waited
        // for as well.
        QTRY_VERIFY(!m_log.lines.isEmpty());
        QVERIFY2(m_log.lines.first().startsWith("OutlinePreviewResult_player onError: "),
                 qPrintable(m_log.lines.first()));
        // Cleared after the expected error, so that the check at the end of this test reports just
        // errors that came later.
        m_log.lines.clear();
        // Returns the server to its usual answers. The review that follows plays sounds too and
        // must not meet this 404.
        QVERIFY(m_server.reset());
        QTRY_VERIFY_WITH_TIMEOUT(resultMessage->property("shownType").toString().isEmpty(), 10000);

        // OK leaves the preview and closes the outline.
        QSignalSpy offline(m_outline.get(), &COutlineWindow::signalOffline);
        QVERIFY(QMetaObject::invokeMethod(page()->findChild<QQuickItem *>("previewResult"), "done"));
        // The signal is sent while done() runs, so it is counted without a wait; a second one
        // would also fail here.
        QCOMPARE(offline.size(), 1);
        QCOMPARE(m_outline->property("inPreview").toInt(), 0);
        QTRY_VERIFY(!root()->isVisible());
        QVERIFY2(m_log.lines.isEmpty(), qPrintable(m_log.lines.join('\n')));
    }

    // The review of the demo lesson: a read-aloud answer scored twice (the
    // newer score counts), a choice, a sentence built in order, a role-play
    // with real recordings of both roles, the saved record and its summary.
    void review()
    {
        // Listens before the join, because the signal that ends the loading is what shows that the
        // review data has arrived.
        QSignalSpy stop(m_outline.get(), &COutlineWindow::signalStopLoading);
        m_outline->JoinOutline(1, 1, 2, 3, 1767255000000LL, "cls-1001", "Colours", eOutlineType_Review);
        QVERIFY(stop.wait(20000));
        QVERIFY(waitForPage("outlineReview"));
        // The review page stays the same through the whole test, so this pointer can be kept. The
        // exercise inside it changes and is fetched anew each time by the lambda below.
        QQuickItem *review = page();
        // The first review shows the bar's guide once.
        QQuickItem *guide = review->findChild<QQuickItem *>("navbarGuide");
        QVERIFY(guide && guide->isVisible());
        // The flag is cleared as soon as the guide is shown, before it is clicked away, so closing
        // the program at this point would not bring it back.
        QVERIFY(!CConfigManager::GetInstance()->IsFirstReviewNavbar());
        click(guide);
        QVERIFY(!guide->isVisible());
        auto exercise = [review] { return review->property("exerciseItem").value<QQuickItem *>(); };
        QTRY_VERIFY(exercise() && exercise()->objectName() == "reviewRead");
        // The exercise slides in first; presses wait for it.
        QTRY_VERIFY(!exercise()->property("animating").toBool());
        QTest::qWait(1000);
        const QImage read = grab("outline_review_read.png");
        QVERIFY2(ocr(read, "eng").contains("red"), qPrintable(ocr(read, "eng")));
        QCOMPARE(m_outline->property("currentQuestionId").toInt(), 9001);

        // Read aloud, once the teacher's voice was heard: 90, then a new
        // recording scored 30 replaces it; each stopped at the ring.
        QTRY_VERIFY_WITH_TIMEOUT(exercise()->property("heard").toBool(), 20000);
        QSignalSpy scored(m_outline.get(), &COutlineWindow::responseReviewScore);
        // Each scenario holds for one request. The first recording therefore gets 90 and the
        // second 30, and neither score is left over for the role-play.
        for (const int score : { 90, 30 }) {
            QVERIFY(m_server.addScenario({ { "method", "POST" },
                                           { "path", "/material/api/score" },
                                           { "times", 1 },
                                           { "options", QJsonObject { { "score", score } } } }));
            // The count is taken before the press, so the wait below looks for a new answer and is
            // not met by that of the first round.
            const int before = scored.size();
            click(review->findChild<QQuickItem *>("recordButton"));
            QTRY_VERIFY_WITH_TIMEOUT(exercise()->property("recordingNow").toBool(), 10000);
            QQuickItem *bar = review->findChild<QQuickItem *>("recordBar");
            // The ring does not accept a press at the very start of a recording, so the click
            // waits until it does.
            QTRY_VERIFY_WITH_TIMEOUT(bar->property("stoppable").toBool(), 5000);
            click(bar->findChild<QQuickItem *>("ring"));
            QTRY_VERIFY_WITH_TIMEOUT(scored.size() > before, 20000);
            // The trophy covers the page while it is shown, and the exercise waits for it to
            // finish. Both have to be over before the next press is taken.
            QTRY_VERIFY_WITH_TIMEOUT(!review->property("trophy").value<QQuickItem *>()->isVisible(), 20000);
            QTRY_VERIFY_WITH_TIMEOUT(!exercise()->property("awaitingTrophy").toBool(), 20000);
        }
        QVariantMap result = review->property("results").toList().value(0).toMap();
        // The later score replaces the better one: 30 stays, not 90, while the count shows that
        // there were two tries.
        QCOMPARE(result.value("content").toMap().value("score").toInt(), 30);
        QCOMPARE(result.value("content").toMap().value("count").toInt(), 2);

        // Choice, from the bar: the right answer once the question was heard.
        QQuickItem *overlay = review->property("message").value<QQuickItem *>();
        // An open message lies over the page and would take the click meant for the bar, as would
        // the overlay shown while audio loads. Both are waited out before moving on.
        QTRY_VERIFY_WITH_TIMEOUT(overlay->property("shownType").toString().isEmpty(), 20000);
        QVERIFY(outlineAudioLoaded(root()));
        click(ScreenCheck::findItem(&m_view, "navEntry1"));
        QTRY_VERIFY(exercise() && exercise()->objectName() == "reviewChoice");
        QTRY_VERIFY(!exercise()->property("animating").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(exercise()->property("heard").toBool(), 20000);
        click(ScreenCheck::findItem(&m_view, "answer1"));
        QCOMPARE(exercise()->property("selected").toInt(), 1);
        grab("outline_review_choice.png");
        click(exercise()->findChild<QQuickItem *>("confirmButton"));
        // The result appears after the answer has been processed, so it is waited for by its place
        // in the list; index 1 is the second exercise.
        QTRY_VERIFY_WITH_TIMEOUT(!review->property("results").toList().value(1).isNull(), 15000);
        QVERIFY(review->property("results")
                    .toList()
                    .value(1)
                    .toMap()
                    .value("content")
                    .toMap()
                    .value("isRight")
                    .toBool());

        // Sentence building: once its voice was heard, the tiles in the
        // sentence's order.
        QTRY_VERIFY_WITH_TIMEOUT(!exercise()->property("awaitingTrophy").toBool(), 20000);
        // Graded: the question and the right answer play first.
        QObject *answerList = exercise()->findChild<QObject *>("answerPlaylist");
        QTRY_VERIFY_WITH_TIMEOUT(answerList && !answerList->property("running").toBool(), 30000);
        QVERIFY(outlineAudioLoaded(root()));
        click(ScreenCheck::findItem(&m_view, "navEntry2"));
        QTRY_VERIFY(exercise() && exercise()->objectName() == "reviewSort");
        QTRY_VERIFY(!exercise()->property("animating").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(exercise()->property("heard").toBool(), 20000);
        const QVariantList words = exercise()->property("words").toList();
        // The tiles are shuffled, so for each rank the tile that carries it is searched. If the
        // word of rank 1 stands at index 2, tile2 is clicked first: tiles are named by index, not
        // by rank.
        for (int rank = 1; rank <= words.size(); ++rank) {
            for (int i = 0; i < words.size(); ++i) {
                if (words.at(i).toMap().value("rank").toInt() == rank) {
                    // Each tile's voice loads first (the overlay takes clicks meanwhile).
                    QVERIFY(outlineAudioLoaded(root()));
                    click(ScreenCheck::findItem(&m_view, QString("tile%1").arg(i)));
                }
            }
        }
        // The tiles move into their slots in 600 ms.
        QTest::qWait(400);
        grab("outline_review_sort.png");
        // No button is pressed here: the last tile completes the sentence, and that alone brings
        // the result.
        QTRY_VERIFY_WITH_TIMEOUT(!review->property("results").toList().value(2).isNull(), 15000);
        // Built: the picture in the middle and the sentence typed out.
        QTest::qWait(1200);
        grab("outline_review_sort_done.png");
        QVERIFY(review->property("results")
                    .toList()
                    .value(2)
                    .toMap()
                    .value("content")
                    .toMap()
                    .value("isRight")
                    .toBool());

        // Role-play: both roles recorded for real, each line stopped at once.
        QTRY_VERIFY_WITH_TIMEOUT(!exercise()->property("awaitingTrophy").toBool(), 20000);
        QVERIFY(outlineAudioLoaded(root()));
        click(ScreenCheck::findItem(&m_view, "navEntry3"));
        QTRY_VERIFY(exercise() && exercise()->objectName() == "reviewRoleplay");
        // The whole dialogue plays before the exercise counts as heard, which takes longer than a
        // single voice and explains the limit of 60 s.
        QTRY_VERIFY_WITH_TIMEOUT(exercise()->property("heard").toBool(), 60000);
        grab("outline_review_roleplay.png");
        // Forgets the uploads made by the read-aloud exercise, so that the list read at the end
        // holds just those of the role-play.
        QVERIFY(!m_server.request("POST", "/__voices/reset").isNull());
        // The role-play button: ready, go, then the first role's pass.
        QVERIFY(outlineAudioLoaded(root()));
        click(exercise()->findChild<QQuickItem *>("roleplayButton"));
        QVERIFY(exercise()->property("readyGoRunning").toBool());
        QTest::qWait(400);
        grab("outline_review_roleplay_ready.png");
        QElapsedTimer timer;
        timer.start();
        int passes = 1;
        bool switchSeen = false;
        // Plays the child's part: each turn looks at the state of the exercise and does the one
        // thing it waits for. It ends when the fourth result is there, or after two minutes.
        while (review->property("results").toList().value(3).isNull() && timer.elapsed() < 120000) {
            QQuickItem *view = exercise();
            if (view->property("switching").toBool() && !switchSeen) {
                // Between the two roles: the next role's picture and text.
                switchSeen = true;
                QTest::qWait(300);
                grab("outline_review_roleplay_switch.png");
            } else if (view->property("recordingNow").toBool()) {
                // Lets some sound be recorded before the stop, since a line without voice gets no
                // score and fails the whole role.
                QTest::qWait(600);
                m_outline->UserStopRecord();
            } else if (view->property("passEnded").toBool() && !view->property("awaitingTrophy").toBool()
                       && passes < 3) {
                // A pass that failed (a busy machine's recorder may not start in
                // time) ends with the scoring error; the child tries again.
                qWarning(
                    "role-play pass %d failed: %s", passes,
                    qPrintable(review->findChild<QObject *>("messageText")->property("text").toString()));
                ++passes;
                QTRY_VERIFY(view->findChild<QQuickItem *>("roleplayButton")->isVisible());
                click(view->findChild<QQuickItem *>("roleplayButton"));
            }
            QTest::qWait(100);
        }
        const QVariantMap roleplay = review->property("results").toList().value(3).toMap();
        // An empty result means the time ran out. The flags of the exercise and the logged player
        // errors are joined into one line, as the state is gone once the test has ended.
        if (roleplay.isEmpty()) {
            QString state;
            for (const char *name :
                 { "playing", "lineIndex", "roleIndex", "passRunning", "recordPending", "recordingNow",
                   "scoring", "replaying", "passEnded", "awaitingTrophy", "readyGoRunning", "switching" })
                state += QString(" %1=%2").arg(name, exercise()->property(name).toString());
            QFAIL(qPrintable("the role-play did not end:" + state + " " + m_log.lines.join(" | ")));
        }
        QVERIFY(switchSeen);
        // One entry for each role, not one for each line.
        QCOMPARE(roleplay.value("content").toMap().value("answer").toList().size(), 2);
        QCOMPARE(roleplay.value("content").toMap().value("score").toInt(), 90);
        const QJsonArray uploads = QJsonDocument::fromJson(m_server.request("GET", "/__voices")).array();
        // At least four and not exactly four, because a repeated pass sends its lines again.
        QVERIFY(uploads.size() >= 4); // two lines for each role, per pass
        for (const QJsonValue &u : uploads) {
            QCOMPARE(u.toObject().value("path").toString(), QString("/material/api/score"));
            QCOMPARE(u.toObject().value("wav").toObject().value("rate").toInt(), 16000);
        }

        // Saving: the record's stars and mark, then the summary.
        // The overlay's loading box carries the lobby's plane.
        QObject *message = review->property("message").value<QObject *>();
        QVERIFY(QMetaObject::invokeMethod(message, "showMessageBox", Q_ARG(QVariant, true),
                                          Q_ARG(QVariant, "loading"),
                                          Q_ARG(QVariant, QStringLiteral("加载中..."))));
        QQuickItem *plane = review->findChild<QQuickItem *>("plane");
        QVERIFY(plane && plane->isVisible());
        grab("outline_review_loading_box.png");
        // Takes the box away again, as it would lie over the page while the record is saved.
        QVERIFY(QMetaObject::invokeMethod(message, "clean"));

        QVERIFY(QMetaObject::invokeMethod(review, "saveReviewRecord"));
        QQuickItem *summary = review->findChild<QQuickItem *>("reviewSummary");
        QTRY_VERIFY_WITH_TIMEOUT(summary->isVisible(), 20000);
        const QJsonArray saved = m_server.captured("/material/api/record/update");
        // Exactly one save: leaving the exercises or opening the summary must not send the record
        // again.
        QCOMPARE(saved.size(), 1);
        const QJsonObject record
            = QJsonDocument::fromJson(saved.first().toObject().value("body").toString().toUtf8()).object();
        // One star for the 30, three each for the choice and the sentence, and three for each of
        // the two roles: 13, the number the summary shows as well.
        QCOMPARE(record.value("stars").toInt(), 1 + 3 + 3 + 6);
        // The role-play enters the average once for each role, so 410 / 5 = 82. Counted as a
        // single 90 it would have been 320 / 4 = 80.
        QCOMPARE(record.value("mark").toInt(), (30 + 100 + 100 + 90 + 90) / 5);
        QTest::qWait(1200);
        const QImage image = grab("outline_review_summary.png");
        // Each label read on its own, with a margin around it.
        for (const char *name : { "summaryTimeLabel", "summaryCountLabel" }) {
            QQuickItem *label = summary->findChild<QQuickItem *>(name);
            QVERIFY(label);
            const QRect area = label->mapRectToScene(QRectF(0, 0, label->width(), label->height()))
                                   .toRect()
                                   .adjusted(-12, -8, 12, 8);
            const QString text = ocr(image.copy(area), "chi_sim", "7"); // one line of text
            // Compared with the label's own text property, so the check is that the text is drawn
            // legibly and whole, whatever its wording.
            QVERIFY2(text.contains(label->property("text").toString()), qPrintable(text));
        }
        QVERIFY(!summary->findChild<QQuickItem *>("summaryTime")->property("text").toString().isEmpty());
        QCOMPARE(summary->findChild<QQuickItem *>("summaryStars")->property("text").toString(),
                 QString("x13"));
        QVERIFY(QMetaObject::invokeMethod(review, "leave"));
        QTRY_VERIFY(!root()->isVisible());
    }
};

int main(int argc, char **argv)
{
    // Prepares the environment before the application object exists, since Qt reads its platform
    // settings when that is constructed.
    TestEnv::prepareProcess();
    // When the relaunch reports true, the copy has done the work and rc holds its exit code, which
    // is passed on. Otherwise this process is the one to run the tests, and rc is not read.
    if (int rc; ProgramCopy::relaunch(argc, argv, &rc))
        return rc;
    TestApp app(argc, argv);
    TestOutlineViews test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_outlineviews.moc"
