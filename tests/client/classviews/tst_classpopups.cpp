// The in-class popups: toast, expired-login popup, word-correction strip,
// mute guide, on-stage mute tip and low-voice prompt, each on its real QML
// under the display, with stand-ins for the class window and the lobby.
#include "ClassViewStandIns.h"
#include "ClassWindow/CClassMuteGuideView.h"
#include "ClassWindow/CClassMuteTipView.h"
#include "ClassWindow/CClassToastView.h"
#include "ClassWindow/CClassTokenInvalidView.h"
#include "ClassWindow/CCorrectWords.h"
#include "ClassWindow/CLowAudioPromptWidget.h"
#include "TestApp.h"
#include "TovrelQmlResources.h"
#include "ViewTestSupport.h"
#include "common/CGlobalLanguage.h"

#include <QElapsedTimer>
#include <QQmlContext>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using ViewTest::item;

// The popups are built anew in each test around two shared windows. A test that resizes or shows
// one of these windows has to put back, or set itself, the condition that other tests rely on.
class TestClassPopups : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void construction_data();
    void construction();
    void toastKeepsTheLastTextForThreeSeconds();
    void correctWordsFollowsItsTwoFlags();
    void correctWordsGeometry_data();
    void correctWordsGeometry();
    void correctWordsClickReachesTheClassWindow();
    void muteTipDefaults();
    void muteTipTexts_data();
    void muteTipTexts();
    void tokenInvalidOnlyWhileTheLobbyIsHidden();
    void lowAudioPromptHidesAfterTheLastShow();
    void muteGuideHidesOnPress();
    void screenshots();

private:
    // Owner of the toast, word strip, mute tip and prompt; its geometry is also what the word
    // strip is placed by.
    StandInClassWindow m_classWindow;
    // Stands for the lobby. Whether it is visible decides if the expired-login popup appears.
    StandInMainWindow m_mainWindow;
    QTemporaryDir m_dir;
};

void TestClassPopups::initTestCase()
{
    initTovrelQmlResources();
    QVERIFY(CGlobalLanguage::installTranslation(1));
    // The position 0, 0 and the size 1440 x 810 are the starting point for the geometry test
    // further down.
    m_classWindow.setGeometry(0, 0, 1440, 810);
    m_classWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_classWindow));
}

void TestClassPopups::construction_data()
{
    // Columns: which popup to build, its title, whether the class window is its parent, whether it
    // is a splash window, whether it blocks the whole application, and the name under which its
    // QML knows it.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("child");
    QTest::addColumn<bool>("splash");
    QTest::addColumn<bool>("modal");
    QTest::addColumn<QString>("property");
    QTest::newRow("toast") << "toast"
                           << "ClassToastView" << true << false << false << "ClassToastView";
    // Built on the lobby instead of the class window, so child is false.
    QTest::newRow("token") << "token"
                           << "ClassTokenInvalidView" << false << true << true << "ClassTokenInvalidView";
    QTest::newRow("words") << "words"
                           << "CorrectWords" << true << true << false << "CorrectWords";
    // Takes no owner at all, hence no child either.
    QTest::newRow("guide") << "guide"
                           << "MuteGuideView" << false << true << true << "MuteGuideView";
    QTest::newRow("tip") << "tip"
                         << "MuteTipView" << true << false << false << "MuteTipView";
    // The one row whose context property differs from its title.
    QTest::newRow("prompt") << "prompt"
                            << "LowAudioPrompt" << true << false << false << "CLowAudioPromptWidget";
}

void TestClassPopups::construction()
{
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(bool, child);
    QFETCH(bool, splash);
    QFETCH(bool, modal);
    QFETCH(QString, property);
    // The six classes share this base, so one set of checks serves them all and the view is freed
    // when the row ends.
    std::unique_ptr<CBaseZoomWindow> view;
    if (kind == "toast")
        view.reset(new CClassToastView(&m_classWindow));
    else if (kind == "token")
        view.reset(new CClassTokenInvalidView(&m_mainWindow));
    else if (kind == "words")
        view.reset(new CCorrectWords(&m_classWindow));
    else if (kind == "guide")
        view.reset(new CClassMuteGuideView);
    else if (kind == "tip")
        view.reset(new CClassMuteTipView(&m_classWindow));
    else
        view.reset(new CLowAudioPromptWidget(&m_classWindow));
    QVERIFY2(view->rootObject(), qPrintable(kind));
    QCOMPARE(view->title(), title);
    QCOMPARE(view->parent() == &m_classWindow, child);
    // Window types share bits with one another, so the type part is masked out and compared whole;
    // testing single flags could match another type.
    QCOMPARE((view->flags() & Qt::WindowType_Mask) == Qt::SplashScreen, splash);
    QVERIFY(view->flags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(view->modality() == Qt::ApplicationModal, modal);
    // The view hands itself to its own QML under this name; a changed name would break the QML's
    // calls back into it.
    QCOMPARE(view->rootContext()->contextProperty(property).value<QObject *>(), view.get());
    // Building a popup must not show it; that is left to its show method or to a signal.
    QVERIFY(!view->isVisible());
    if (kind == "token")
        QCOMPARE(view->rootContext()->contextProperty("MainView").value<QObject *>(), &m_mainWindow);
}

// A second show must replace the text and start the three seconds again. With shows at about 0 and
// 1000 ms, the toast is checked at 3500 ms, when the first period is over but the second runs
// until about 4000.
void TestClassPopups::toastKeepsTheLastTextForThreeSeconds()
{
    CClassToastView toast(&m_classWindow);
    toast.setGeometry(540, 385, 360, 40);
    toast.showView("first");
    QVERIFY(toast.isVisible());
    QTest::qWait(1000);
    QElapsedTimer sinceSecond;
    toast.showView(QString::fromUtf8("第二条提示"));
    sinceSecond.start();
    QCOMPARE(item(toast, "info")->property("text").toString(), QString::fromUtf8("第二条提示"));
    // The first toast's three seconds end here; the second keeps it up.
    QTest::qWait(2500);
    QVERIFY(toast.isVisible());
    // Bounds the end from above at about 4500 ms after the second show; the check below bounds it
    // from below at 3000.
    QTRY_VERIFY_WITH_TIMEOUT(!toast.isVisible(), 2000);
    QVERIFY2(sinceSecond.elapsed() >= 3000, qPrintable(QString::number(sinceSecond.elapsed())));
}

// The strip shows only while a word is wanted and no other popup is up. The steps change one of
// these conditions at a time, in both orders.
void TestClassPopups::correctWordsFollowsItsTwoFlags()
{
    CCorrectWords words(&m_classWindow);
    // The loading view is up: a word waits for it to go.
    words.onPopupVisibleChanged(true);
    // The word is remembered although nothing shows yet; releasing the popup below is enough to
    // bring it up.
    words.showCorrectWords("apple");
    QVERIFY(!words.isVisible());
    words.onPopupVisibleChanged(false);
    QVERIFY(words.isVisible());
    // A hide meanwhile keeps it hidden afterwards.
    words.onPopupVisibleChanged(true);
    QVERIFY(!words.isVisible());
    // Called while the strip is already hidden, yet it must still drop the wish for the word, or
    // the next line would bring it back.
    words.hideCorrectWords();
    words.onPopupVisibleChanged(false);
    QVERIFY(!words.isVisible());
    // With no popup in the way, a new word shows at once.
    words.showCorrectWords("pear");
    QVERIFY(words.isVisible());
}

void TestClassPopups::correctWordsGeometry_data()
{
    // One row is the plain case; the other changes word length, offset and zoom together, so a
    // factor left out of the formulas shows up.
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("offsetY");
    QTest::addColumn<double>("zoom");
    QTest::newRow("short") << "cat" << 0 << 1.0;
    QTest::newRow("long, zoomed, offset") << "extraordinary elephant" << 37 << 0.75;
}

// Expects the strip to be as wide as its text plus a margin, centred on the class window and set
// down from its top, with the fixed measures scaled by the zoom.
void TestClassPopups::correctWordsGeometry()
{
    QFETCH(QString, word);
    QFETCH(int, offsetY);
    QFETCH(double, zoom);
    CCorrectWords words(&m_classWindow);
    // Set before the show, so the first layout already uses the offset and zoom.
    words.setOffset(0, offsetY, zoom);
    words.showCorrectWords(word);
    QQuickItem *measure = item(words, "measure");
    QVERIFY(measure);
    // Waits until the QML has taken over the word; before that the measured width could belong to
    // another text.
    QTRY_COMPARE(item(words, "word")->property("text").toString(), word);
    // The margin scales with the zoom but the measured text is used as it is. At zoom 0.75 the
    // margin is 88 * 0.75 = 66, so a text 300 wide gives a strip of 366.
    const int width = int(std::floor(measure->property("contentWidth").toDouble() + 88 * zoom));
    QTRY_COMPARE(words.width(), width);
    // 100 at zoom 1.0 and 75 at zoom 0.75.
    QCOMPARE(words.height(), int(std::floor(100 * zoom)));
    QCOMPARE(words.x(), m_classWindow.x() + (m_classWindow.width() - width) / 2);
    // The offset is added unscaled. In the second row this is 37 + 140 * 0.75 = 142 below the top
    // of the class window.
    QCOMPARE(words.y(), m_classWindow.y() + int(offsetY + 140 * zoom));
    // The class window's layout moves it along with its own width.
    m_classWindow.resize(1280, 720);
    // Only the position should change: a strip 300 wide moves from (1440 - 300) / 2 = 570 to (1280
    // - 300) / 2 = 490 and keeps its width.
    words.layoutCorrectWords();
    QCOMPARE(words.x(), (1280 - width) / 2);
    QCOMPARE(words.width(), width);
    // The class window is shared, so later rows and tests need the old size back.
    m_classWindow.resize(1440, 810);
}

void TestClassPopups::correctWordsClickReachesTheClassWindow()
{
    CCorrectWords words(&m_classWindow);
    words.showCorrectWords("apple");
    QVERIFY(QTest::qWaitForWindowExposed(&words));
    // Drops clicks logged earlier, so that the count of 1 below belongs to this click.
    m_classWindow.calls.clear();
    QTest::mouseClick(&words, Qt::LeftButton, Qt::NoModifier, QPoint(words.width() / 2, words.height() / 2));
    QTRY_COMPARE(m_classWindow.calls.count("onClickCorrectWords"), 1);
}

// Calls showView once with its defaults and once with them written out; equal signal arguments
// prove that the defaults are false and true.
void TestClassPopups::muteTipDefaults()
{
    CClassMuteTipView tip(&m_classWindow);
    // The signal is named by a string, so it is matched at run time: if its parameters change, the
    // spy records nothing and the size check below fails.
    QSignalSpy spy(&tip, SIGNAL(signalShowView(int, bool, bool)));
    tip.showView(2);
    tip.showView(2, false, true);
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.at(0), spy.at(1));
    QCOMPARE(spy.at(0), (QVariantList { 2, false, true }));
    QVERIFY(tip.isVisible());
}

void TestClassPopups::muteTipTexts_data()
{
    // Enabling and disabling give the same sentence, so the text alone cannot tell them apart; the
    // key column shows which branch was taken.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("audioEnable");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    const QString sound = QString::fromUtf8("上台模式不能操作声音哦");
    const QString video = QString::fromUtf8("上台模式不能操作视频哦");
    QTest::newRow("audio, enable") << "audio" << true << "IDS_CLASSTIPS_ONSTAGE_MUTE" << sound;
    QTest::newRow("audio, disable") << "audio" << false << "IDS_CLASSTIPS_ONSTAGE_UNMUTE" << sound;
    QTest::newRow("video, enable") << "video" << true << "IDS_CLASSTIPS_ONSTAGE_DISABLEVIDEO" << video;
    QTest::newRow("video, disable") << "video" << false << "IDS_CLASSTIPS_ONSTAGE_ENABLEVIDEO" << video;
    // A kind other than "audio" is treated as video.
    QTest::newRow("other, disable") << "camera" << false << "IDS_CLASSTIPS_ONSTAGE_ENABLEVIDEO" << video;
}

void TestClassPopups::muteTipTexts()
{
    QFETCH(QString, kind);
    QFETCH(bool, audioEnable);
    QFETCH(QString, key);
    QFETCH(QString, text);
    CClassMuteTipView tip(&m_classWindow);
    // Set on a view whose QML is already loaded, and before the show, so the label has to follow
    // the change of the property.
    tip.rootContext()->setContextProperty("audioOrvideo", kind);
    tip.showView(1, false, audioEnable);
    QQuickItem *label = item(tip, "tip");
    QCOMPARE(label->property("key").toString(), key);
    QCOMPARE(label->property("text").toString(), text);
    // It hides 3000 ms after the show.
    QTest::qWait(2700);
    QVERIFY(tip.isVisible());
    // Together with the wait above, this accepts a hide between about 2700 and 4200 ms after the
    // show.
    QTRY_VERIFY_WITH_TIMEOUT(!tip.isVisible(), 1500);
}

// The popup must stay away while the lobby is on screen and appear once it is hidden. Both halves
// use the same view and signal, so the lobby's visibility is the only thing that decides.
void TestClassPopups::tokenInvalidOnlyWhileTheLobbyIsHidden()
{
    CClassTokenInvalidView view(&m_mainWindow);
    view.setGeometry(0, 0, 1440, 810);
    m_mainWindow.setGeometry(0, 0, 400, 300);
    m_mainWindow.show();
    emit m_mainWindow.signalTokenInvalid("expired once");
    // Gives a popup that would show with a delay the time to do so; checking at once could miss
    // it.
    QTest::qWait(100);
    QVERIFY(!view.isVisible());

    // From here on the signal must bring the popup up, with the error text as it was sent.
    m_mainWindow.hide();
    const QString error = QString::fromUtf8("登录已过期，请重新登录");
    emit m_mainWindow.signalTokenInvalid(error);
    QVERIFY(view.isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(item(view, "message")->property("text").toString(), error);
    m_mainWindow.calls.clear();
    // click() returns false for a missing or hidden button, so this also checks that the button is
    // there.
    QVERIFY(ViewTest::click(view, "okButton"));
    QTRY_VERIFY(!view.isVisible());
    // Compares the whole list: confirming must reach the lobby once and cause no other logged
    // call.
    QCOMPARE(m_mainWindow.calls.names, QStringList { "onConfirmTokenInvalid" });
}

// Like the toast, a repeated show starts the period again: the second comes at about 1000 ms, and
// the prompt must still be up at 3500.
void TestClassPopups::lowAudioPromptHidesAfterTheLastShow()
{
    CLowAudioPromptWidget prompt(&m_classWindow);
    prompt.setGeometry(460, 80, 520, 60);
    prompt.showPrompt();
    QVERIFY(prompt.isVisible());
    QTest::qWait(1000);
    QElapsedTimer sinceLast;
    prompt.showPrompt();
    sinceLast.start();
    QTest::qWait(2500);
    QVERIFY(prompt.isVisible());
    // The latest accepted end is about 4500 ms after the second show. The earliest is 2850, which
    // is 3000 less the 5 % (150 ms) explained below.
    QTRY_VERIFY_WITH_TIMEOUT(!prompt.isVisible(), 2000);
    // A coarse QTimer may fire up to 5 % early.
    QVERIFY2(sinceLast.elapsed() >= 2850, qPrintable(QString::number(sinceLast.elapsed())));
}

void TestClassPopups::muteGuideHidesOnPress()
{
    CClassMuteGuideView guide;
    guide.setGeometry(0, 0, 1440, 810);
    guide.showView();
    QVERIFY(QTest::qWaitForWindowExposed(&guide));
    // The hand animation runs while the guide is up and must stop with it, so that it does not go
    // on behind a hidden window.
    QVERIFY(ViewTest::object(guide, "handMove")->property("running").toBool());
    // An ordinary point near the corner: the press need not hit a particular button.
    QTest::mouseClick(&guide, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QTRY_VERIFY(!guide.isVisible());
    QVERIFY(!ViewTest::object(guide, "handMove")->property("running").toBool());
}

// Shows the popups one after another and keeps a grab of each. Where OCR text is checked with
// isEmpty(), an empty reading passes, so a missing tesseract does not fail that check.
void TestClassPopups::screenshots()
{
    const QString dir = m_dir.path();
    CClassToastView toast(&m_classWindow);
    toast.setGeometry(540, 385, 360, 40);
    toast.showView(QString::fromUtf8("老师已将你静音"));
    QVERIFY(QTest::qWaitForWindowExposed(&toast));
    QVERIFY(!ViewTest::flat(ViewTest::grab(toast, dir, "class_toast.png")));
    QVERIFY(ViewTest::ocr(dir + "/class_toast.png").contains(QString::fromUtf8("静音")));

    CClassMuteTipView tip(&m_classWindow);
    // Chooses the audio sentence, whose word for sound is looked for in the grab below.
    tip.rootContext()->setContextProperty("audioOrvideo", "audio");
    tip.setGeometry(300, 600, 260, 40);
    tip.showView(0);
    QVERIFY(QTest::qWaitForWindowExposed(&tip));
    ViewTest::grab(tip, dir, "class_mutetip.png");
    const QString tipText = ViewTest::ocr(dir + "/class_mutetip.png");
    QVERIFY2(tipText.isEmpty() || tipText.contains(QString::fromUtf8("声音")), qPrintable(tipText));

    CCorrectWords words(&m_classWindow);
    words.showCorrectWords("elephant");
    QVERIFY(QTest::qWaitForWindowExposed(&words));
    ViewTest::grab(words, dir, "class_correctwords.png");
    const QString wordText = ViewTest::ocr(dir + "/class_correctwords.png");
    QVERIFY2(wordText.isEmpty() || wordText.contains("elephant"), qPrintable(wordText));

    CLowAudioPromptWidget prompt(&m_classWindow);
    prompt.setGeometry(460, 80, 520, 60);
    prompt.showPrompt();
    QVERIFY(QTest::qWaitForWindowExposed(&prompt));
    // This grab is kept for a person to look at; nothing in it is checked here.
    ViewTest::grab(prompt, dir, "class_lowaudio.png");

    CClassMuteGuideView guide;
    guide.setGeometry(0, 0, 1440, 810);
    guide.showView();
    QVERIFY(QTest::qWaitForWindowExposed(&guide));
    QVERIFY(!ViewTest::flat(ViewTest::grab(guide, dir, "class_muteguide.png")));
    // The guide is application-modal and covers the same area as the next popup, so it is taken
    // down first.
    guide.hideView();

    // With the lobby visible the signal below would be ignored and the wait for the popup would
    // fail.
    m_mainWindow.hide();
    CClassTokenInvalidView token(&m_mainWindow);
    token.setGeometry(0, 0, 1440, 810);
    emit m_mainWindow.signalTokenInvalid(QString::fromUtf8("登录已过期，请重新登录"));
    QVERIFY(QTest::qWaitForWindowExposed(&token));
    ViewTest::grab(token, dir, "class_tokeninvalid.png");
    const QString tokenText = ViewTest::ocr(dir + "/class_tokeninvalid.png");
    QVERIFY2(tokenText.isEmpty() || tokenText.contains(QString::fromUtf8("登录")), qPrintable(tokenText));
}

int main(int argc, char **argv)
{
    // Created before the test object because that holds two windows, and destroyed after it.
    TestApp app(argc, argv);
    TestClassPopups test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_classpopups.moc"
