// The class window as the owner of its in-class views, on their real QML
// under the display: the fresh window's views and lists, the followers of
// its geometry, the mute tip view of each class, the door keeper's join
// reaching the loading view, a tile's toast, the leave hiding the views and
// releasing what their show made, the destruction, and the help request
// sent for an issue report.
//
// The suite runs from a temporary copy of its program, so that
// config/interface.ini is its own.
#include "BaseWindow/CCommonPopup.h"
#include "ClassWindow/CClassEvaluateView.h"
#include "ClassWindow/CClassLoadingView.h"
#include "ClassWindow/CClassMuteGuideView.h"
#include "ClassWindow/CClassMuteTipView.h"
#include "ClassWindow/CClassTipsView.h"
#include "ClassWindow/CClassToastView.h"
#include "ClassWindow/CClassTokenInvalidView.h"
#include "ClassWindow/CCorrectWords.h"
#include "ClassWindow/CCourvaleClassWindow.h"
#include "ClassWindow/CIssueView.h"
#include "ClassWindow/CLowAudioPromptWidget.h"
#include "ClassWindow/CTrophyWidget.h"
#include "ClassWindow/ClassViewCalls.h"
#include "ClassWindow/ClassroomDoorKeeper.h"
#include "ClassWindowSuite.h"
#include "GrabKeep.h"
#include "ScreenCheck.h"
#include "lobby/ShadowWindow.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQuickItem>
#include <QScreen>
#include <QtTest>

namespace {
// One follow entry with a raw window pointer, so that an expected list can be written in plain
// braces and compared field by field.
struct Follow
{
    QWindow *window;
    bool move;
    bool resize;
};

// Copies the follow list as it is at the call. Tests that change the list call it again, and they
// rely on the kept order when they look at last().
QList<Follow> entries(const CCourvaleClassWindow &window)
{
    QList<Follow> out;
    for (const auto &entry : window.popupWindows())
        out << Follow { entry.window.data(), entry.bFollowMove, entry.bFollowResize };
    return out;
}

// Every window the class window made, in the order it made them.
QList<QWindow *> ownedWindows(const CCourvaleClassWindow &w)
{
    // The order is part of the contract: destructionLeavesNoViewWindow compares the reversed list
    // with the order of destruction. A new view goes in at the place of its making. The mute tip
    // view is left out because it does not exist in a fresh window.
    return { w.loadingView(),      w.leavePopup(),        w.issueView(),        w.trophyWidget(),
             w.lowAudioPrompt(),   w.reloadPopup(),       w.closePopup(),       w.muteGuideView(),
             w.muteConfirmPopup(), w.operateVideoPopup(), w.tokenInvalidView(), w.classTipsView(),
             w.toastView(),        w.correctWords(),      w.evaluateView(),     w.shadowWindow() };
}

QString rootText(QQuickView *view, const char *name)
{
    // The root object is null when the QML did not load. That case and a missing item both give an
    // empty string, so the caller's comparison fails instead of crashing.
    QQuickItem *item = view->rootObject() ? view->rootObject()->findChild<QQuickItem *>(name) : nullptr;
    return item ? item->property("text").toString() : QString();
}
} // namespace

class TestClassWindowViews : public QObject
{
    Q_OBJECT

private slots:
    // When initTestCase fails, Qt Test runs none of the tests, so no window is made without the
    // prepared surroundings.
    void initTestCase() { QVERIFY(ClassWindowSuite::prepare()); }

    void freshWindowOwnsItsViews()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        const QList<QWindow *> owned = ownedWindows(window);
        for (QWindow *view : owned) {
            // The null check comes first because the next check dereferences the view. The title
            // in its message names the view that failed.
            QVERIFY(view);
            QVERIFY2(!view->isVisible(), qPrintable(view->title()));
        }
        QVERIFY(!window.muteTipView()); // made at the hand-over
        // The list type is spelled out because the views have different classes, from which a bare
        // braced list could deduce no common type. A null root object means that the view's QML
        // failed to load.
        for (QQuickView *view : std::initializer_list<QQuickView *> {
                 window.loadingView(), window.issueView(), window.trophyWidget(), window.lowAudioPrompt(),
                 window.muteGuideView(), window.tokenInvalidView(), window.classTipsView(),
                 window.toastView(), window.correctWords(), window.evaluateView() })
            QVERIFY2(view->rootObject(), qPrintable(view->title()));
        // Child views live inside the class window; the others are top-level.
        for (QWindow *child : std::initializer_list<QWindow *> {
                 window.loadingView(), window.lowAudioPrompt(), window.toastView(), window.correctWords() })
            QCOMPARE(child->parent(), &window);
        for (QWindow *top :
             std::initializer_list<QWindow *> { window.issueView(), window.trophyWidget(),
                                                window.evaluateView(), window.tokenInvalidView() })
            QVERIFY(!top->parent());

        // The size is checked before the loop; QCOMPARE leaves the test on a mismatch, so at(i)
        // stays within the list.
        const QList<Follow> follow = entries(window);
        QCOMPARE(follow.size(), 4);
        // The flags are move, then resize. The loading view lies inside the window, so it travels
        // along by itself and needs only the size. The toast view is listed with both flags off
        // and keeps its own geometry.
        const QList<Follow> expected { { window.loadingView(), false, true },
                                       { window.issueView(), true, true },
                                       { window.trophyWidget(), true, true },
                                       { window.toastView(), false, false } };
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(follow.at(i).window, expected.at(i).window);
            QCOMPARE(follow.at(i).move, expected.at(i).move);
            QCOMPARE(follow.at(i).resize, expected.at(i).resize);
        }
        // The moving followers take the window's geometry at once.
        QCOMPARE(window.issueView()->geometry(), window.geometry());
        QCOMPARE(window.trophyWidget()->geometry(), window.geometry());

        // The comparison covers the order too. This list and the watched one share no window, and
        // together they hold what ownedWindows returns except the shadow window itself.
        const QList<QWindow *> covered { window.leavePopup(),       window.issueView(),
                                         window.trophyWidget(),     window.reloadPopup(),
                                         window.closePopup(),       window.muteGuideView(),
                                         window.muteConfirmPopup(), window.operateVideoPopup(),
                                         window.tokenInvalidView(), window.classTipsView(),
                                         window.evaluateView() };
        QCOMPARE(window.shadowWindow()->coveredWindows(), covered);
        // These are the four child views checked above. Their order is not that of their making:
        // the word strip stands before the toast view here.
        const QList<QWindow *> watched { window.loadingView(), window.lowAudioPrompt(), window.correctWords(),
                                         window.toastView() };
        QCOMPARE(window.shadowWindow()->watchedWindows(), watched);

        // Without a lobby (it lands separately) the views hold null safely.
        QCOMPARE(window.evaluateView()->rootContext()->contextProperty("ClassMgr").value<QObject *>(),
                 static_cast<QObject *>(nullptr));
        // The casts give both sides of QCOMPARE the same pointer type, which its template
        // requires.
        QCOMPARE(window.evaluateView()->rootContext()->contextProperty("ClassWindow").value<QObject *>(),
                 static_cast<QObject *>(&window));
        QCOMPARE(
            window.loadingView()->rootContext()->contextProperty("ClassroomDoorKeeper").value<QObject *>(),
            static_cast<QObject *>(ClassroomDoorKeeper::GetInstance()));
        window.tokenInvalidView()->onSignalTokenInvalid("expired"); // no lobby: the in-class popup shows
        QVERIFY(window.tokenInvalidView()->isVisible());
    }

    // The views reach the window by name.
    void viewsCallTheWindowByName()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        // The method is looked up by its text, so the compiler does not notice a renamed method or
        // a changed argument type. The returned bool is what reveals it here.
        QVERIFY(ClassViewCalls::call(&window, "onClickCorrectWords"));
        QVERIFY(ClassViewCalls::call(&window, "UploadIssue", Q_ARG(QString, "NO_SOUND"), Q_ARG(QString, "d"),
                                     Q_ARG(QString, "")));
        // The window must be on the screen first, otherwise its being hidden at the end would
        // prove nothing.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The spy starts after the show, so it counts only what closing the evaluation view sets
        // off.
        QSignalSpy shown(&window, &CCourvaleClassWindow::signalShowClass);
        // The evaluation view's close ends the class normally.
        window.evaluateView()->hideView();
        // There is no wait before this check: the signal and the hiding have to happen within
        // hideView itself.
        QCOMPARE(shown.size(), 1);
        QVERIFY(!window.isVisible());
    }

    void followersFollowAsFlagged()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        // Made first, so that the list also holds a second entry with both flags off while the
        // window moves and grows.
        window.createMuteTipView();
        window.setGeometry(100, 100, 800, 450);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Both rectangles differ from anything the window would assign, so a follower update that
        // ignored the flags would show in the final comparisons.
        window.toastView()->setGeometry(10, 20, 300, 40);
        window.muteTipView()->setGeometry(30, 40, 260, 40);
        // A child's position is relative to its parent, so it has to stay the same when the window
        // moves.
        const QPoint loadingAt = window.loadingView()->position();

        window.setPosition(180, 160);
        // The window system reports a move later, hence the retrying comparison. Once the issue
        // view has arrived, the move has been handled, and the loading view can be checked without
        // waiting.
        QTRY_COMPARE(window.issueView()->geometry(), QRect(180, 160, 800, 450));
        QTRY_COMPARE(window.trophyWidget()->geometry(), QRect(180, 160, 800, 450));
        QCOMPARE(window.loadingView()->position(), loadingAt);

        // The size change also recentres the low-voice prompt: half of 960 is 480, less half of
        // the prompt's 520, which puts its left edge at 220.
        window.resize(960, 540);
        QTRY_COMPARE(window.loadingView()->size(), QSize(960, 540));
        QTRY_COMPARE(window.issueView()->size(), QSize(960, 540));
        QTRY_COMPARE(window.trophyWidget()->size(), QSize(960, 540));
        // The resize has reached the other followers by now, so an unchanged rectangle means that
        // the view was passed over, not that the event is still on its way.
        QCOMPARE(window.toastView()->geometry(), QRect(10, 20, 300, 40));
        QCOMPARE(window.muteTipView()->geometry(), QRect(30, 40, 260, 40));
        // The low-voice prompt: 520 x 60, centred, 80 below the top.
        QTRY_COMPARE(window.lowAudioPrompt()->geometry(), QRect(480 - 260, 80, 520, 60));
    }

    void muteTipViewOfEachClass()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        window.createMuteTipView();
        // The guarded pointer turns null when the view is deleted, which tells a deleted view from
        // one that was merely dropped from the lists.
        QPointer<CClassMuteTipView> first = window.muteTipView();
        QVERIFY(first);
        QCOMPARE(first->parent(), &window);
        // The four entries of a fresh window and the new view, which is appended at the end.
        QCOMPARE(entries(window).size(), 5);
        QCOMPARE(entries(window).last().window, static_cast<QWindow *>(first.data()));
        QVERIFY(!entries(window).last().move);
        QVERIFY(!entries(window).last().resize);
        QVERIFY(window.shadowWindow()->watchedWindows().contains(first.data()));

        // The next hand-over replaces it.
        window.createMuteTipView();
        // No event loop runs between the two calls, so the old view has to be deleted at once; a
        // deferred deletion would still leave it alive here.
        QVERIFY(!first);
        QPointer<CClassMuteTipView> second = window.muteTipView();
        // Still five: the old entry was removed before the new one came in, so entries do not pile
        // up from class to class.
        QCOMPARE(entries(window).size(), 5);
        QCOMPARE(entries(window).last().window, static_cast<QWindow *>(second.data()));
        // The new view may receive the address of the deleted one. Counting to exactly one
        // therefore also catches an entry left over from the first view.
        QCOMPARE(window.shadowWindow()->watchedWindows().count(second.data()), 1);

        // The leave takes it off both lists and keeps it.
        window.OfflineClass(CCourvaleClassWindow::Offline_Cancel);
        // Leaving ends the following and the watching but not the view's life; the next hand-over
        // or the window's destruction deletes it.
        QVERIFY(second);
        QCOMPARE(entries(window).size(), 4);
        QVERIFY(!window.shadowWindow()->watchedWindows().contains(second.data()));
    }

    void doorKeeperJoinReachesTheLoadingView()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The window listens to this one shared door keeper, so sending the keeper's signals by
        // hand drives the views without a worker or a server.
        ClassroomDoorKeeper *keeper = ClassroomDoorKeeper::GetInstance();
        CClassLoadingView *loading = window.loadingView();
        CCorrectWords *words = window.correctWords();

        // The course record is null on purpose: showing the loading view must not depend on it.
        // The check that follows has no wait, so the signal has to arrive directly.
        emit keeper->signalJoinStarted(QSharedPointer<ZorvanCourse>(), false);
        QVERIFY(loading->isVisible());
        QCOMPARE(loading->rootObject()->property("state").toString(), QString("loading"));
        // The word strip waits while the loading view is up.
        words->showCorrectWords("apple");
        QVERIFY(!words->isVisible());
        emit keeper->signalJoinProgress("preparing");
        // Just the start is compared, because the view may add something of its own after the
        // progress text.
        QTRY_VERIFY(rootText(loading, "tips").startsWith("preparing"));

        // Code 0 means success and hides the loading view. The word strip then appears with the
        // text it was given while it had to wait.
        emit keeper->signalJoinFinished(0, QString());
        QVERIFY(!loading->isVisible());
        QVERIFY(words->isVisible());

        emit keeper->signalJoinStarted(QSharedPointer<ZorvanCourse>(), false);
        QVERIFY(!words->isVisible());
        // With a code other than 0 the loading view stays up and changes to its retry state, so
        // the word strip goes on waiting.
        emit keeper->signalJoinFinished(999, "no network");
        QVERIFY(loading->isVisible());
        QCOMPARE(loading->rootObject()->property("state").toString(), QString("retry"));
        // A stopped join takes the loading view away as a finished one does, and the strip returns
        // without a new request.
        emit keeper->signalJoinStoped();
        QVERIFY(!loading->isVisible());
        QVERIFY(words->isVisible());
        // A leave hides the strip for good.
        window.OfflineClass(CCourvaleClassWindow::Offline_Cancel);
        QVERIFY(!words->isVisible());
    }

    void tileToastShowsInTheToastView()
    {
        // A copy of the current record, of which only the fields below change, so the remaining
        // ones keep valid values.
        ZoomInfo zoom = CommonFunc::globalZoomInfo();
        zoom.zoom = 0.5;
        zoom.offsetX = 10;
        zoom.offsetY = 20;
        zoom.geometry = QRect(50, 50, 720, 405);
        const ZoomInfo saved = CommonFunc::globalZoomInfo();
        // The window has to find this record while it is being constructed. The saved one is put
        // back straight afterwards, so that later tests do not start with the changed zoom.
        CommonFunc::setGlobalZoomInfo(zoom);
        CCourvaleClassWindow window(nullptr, nullptr);
        CommonFunc::setGlobalZoomInfo(saved);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Toast is called through the base class, so the test goes by the interface and not by the
        // window's own type.
        RoleViewHost &host = window;
        host.Toast(QStringLiteral("小朋友的画面暂时被老师关闭了哦~"));
        CClassToastView *toast = window.toastView();
        QVERIFY(toast->isVisible());
        // Where the window's zoom record puts it (showing the window reports
        // its state, and the normal state takes the standard record).
        const ZoomInfo z = window.zoomInfo();
        // int() cuts the fractions. A zoom of 0.5 with offsets 10 and 20 would give x 280, y 212
        // (from 212.5), width 180 and height 20.
        QCOMPARE(toast->geometry(),
                 QRect(int(540 * z.zoom + z.offsetX), int(385 * z.zoom + z.offsetY), int(360 * z.zoom),
                       int(40 * z.zoom)));
        QCOMPARE(rootText(toast, "info"), QStringLiteral("小朋友的画面暂时被老师关闭了哦~"));
        // A second toast replaces the text of the one still showing; it does not wait for its
        // turn.
        host.Toast(QStringLiteral("second"));
        QCOMPARE(rootText(toast, "info"), QStringLiteral("second"));
        // The toast hides itself. The 6000 ms are the limit of the wait, not the expected time.
        QTRY_VERIFY_WITH_TIMEOUT(!toast->isVisible(), 6000);
    }

    // The class window's screen with the toast and the low-voice prompt
    // inside it, both where the window puts them.
    void screenWithChildViews()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        // With the window at the screen's origin, the child views' rectangles can be used directly
        // as positions in the grabbed picture.
        window.setGeometry(0, 0, 1440, 810);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.Toast(QStringLiteral("Toast over the lesson"));
        window.lowAudioPrompt()->showPrompt();
        QVERIFY(QTest::qWaitForWindowExposed(window.toastView()));
        QVERIFY(QTest::qWaitForWindowExposed(window.lowAudioPrompt()));
        // Exposure tells that a window is on the screen, not that its QML has been drawn, so the
        // frames get a little more time.
        QTest::qWait(300);
        // Window id 0 grabs the screen itself, so the picture has the child views as they are
        // composed over the class window.
        const QImage screen = window.screen()->grabWindow(0, 0, 0, 1440, 810).toImage();
        QVERIFY(GrabKeep::keep(screen, "classwindow_toast_prompt.png"));
        // The toast's pale colour at its centre, the prompt's grey at its edge.
        const QRect toast = window.toastView()->geometry();
        // The sample lies 4 pixels in from the toast's left edge at half its height.
        QCOMPARE(screen.pixelColor(toast.left() + 4, toast.center().y()), QColor("#FFFBF1"));
        const QRect prompt = window.lowAudioPrompt()->geometry();
        // The window is 1440 wide: 720 less half of 520 puts the prompt's left edge at 460.
        QCOMPARE(prompt, QRect(720 - 260, 80, 520, 60));
        QCOMPARE(screen.pixelColor(prompt.left() + 4, prompt.top() + 4), QColor("#586364"));
    }

    void leaveHidesTheViews()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        // The class window itself is never shown here, so the views have to be hidden by the leave
        // and not by their owner disappearing.
        window.muteGuideView()->showView();
        window.tokenInvalidView()->showNormal();
        window.classTipsView()->show();
        window.evaluateView()->show();
        window.reloadPopup()->show();
        QVERIFY(window.muteGuideView()->isVisible());
        window.OfflineClass(CCourvaleClassWindow::Offline_Preview);
        for (QWindow *view : std::initializer_list<QWindow *> {
                 window.muteGuideView(), window.tokenInvalidView(), window.classTipsView(),
                 window.evaluateView(), window.reloadPopup() })
            QVERIFY2(!view->isVisible(), qPrintable(view->title()));
    }

    // What a view's show made (its native window with the image it is drawn
    // into, its scene graph) goes with the class; the next class shows the
    // view as the first did.
    void leaveReleasesTheShownViews()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        window.setGeometry(0, 0, 1440, 810);
        CClassMuteGuideView *guide = window.muteGuideView();
        // The second round shows that a view whose native window was destroyed can be shown and
        // drawn again.
        for (int round = 0; round < 2; ++round) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            guide->showView();
            QVERIFY(QTest::qWaitForWindowExposed(guide));
            // The guide's picture on the screen (it loads after the show).
            const auto drawn = [guide] {
                // The place is read at each poll. The grab is of the screen at that place, so it
                // finds what the user would see.
                const QRect place = guide->geometry();
                return !ScreenCheck::isOneColour(
                    guide->screen()
                        ->grabWindow(0, place.x(), place.y(), place.width(), place.height())
                        .toImage());
            };
            // A new grab is taken at each poll until the place has more than one colour, for at
            // most 10 seconds.
            QVERIFY2(QTest::qWaitFor(drawn, 10000), qPrintable(QStringLiteral("round %1").arg(round)));
            window.OfflineClass(CCourvaleClassWindow::Offline_Normal);
            QVERIFY(!window.isVisible());
            QVERIFY(!guide->isVisible());
            // Hiding alone would keep the native window; a null handle shows that it was
            // destroyed.
            QVERIFY(!guide->handle());
            // Views never shown have nothing to give up and stay as they were.
            QVERIFY(!window.issueView()->handle());
        }
    }

    void destructionLeavesNoViewWindow()
    {
        // Made on the heap, so that the test decides when the destruction happens and can look
        // around afterwards.
        auto *window = new CCourvaleClassWindow(nullptr, nullptr);
        window->createMuteTipView();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Two views are shown, so that the destruction meets views with a native window as well as
        // views that never had one.
        window->trophyWidget()->show();
        window->issueView()->show();
        QList<QWindow *> owned = ownedWindows(*window);
        // The mute tip view was made last, so it belongs at the end of the list.
        owned << window->muteTipView();
        QList<QPointer<QWindow>> guards;
        QList<QWindow *> gone;
        for (QWindow *view : owned) {
            guards << view;
            // The lambda stores the address alone and never uses the object: when destroyed is
            // sent, the derived parts of the window are already gone.
            connect(view, &QObject::destroyed, this, [&gone, view] { gone << view; });
        }
        delete window;
        for (const QPointer<QWindow> &guard : guards)
            QVERIFY(!guard);
        // In the reverse order of their making.
        QList<QWindow *> reversed(owned.crbegin(), owned.crend());
        // The mute tip view goes first, then the shadow window, and the loading view last. A view
        // made at another point of the construction changes this order.
        QCOMPARE(gone, reversed);
        // This also finds QML views that ownedWindows does not list. Windows of other kinds may
        // remain.
        for (QWindow *live : QGuiApplication::allWindows())
            QVERIFY2(!qobject_cast<QQuickView *>(live), qPrintable(live->title()));
    }

    void helpSeekingValue_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("targets");
        QTest::addColumn<QByteArray>("expected");
        // For an ordinary title the parsed ids go under targets, as numbers and not as text.
        QTest::newRow("students") << "NO_SOUND"
                                  << "[12,15]"
                                  << QByteArray(R"({"title":"NO_SOUND","detail":"d","targets":[12,15]})");
        // The title is matched without regard to case and sent on as it was given. The ids move to
        // studentList, while targets stays as an empty array.
        QTest::newRow("blocked camera, small letters")
            << "block_camera_entirely"
            << "[1,2]"
            << QByteArray(
                   R"({"title":"block_camera_entirely","detail":"d","targets":[],"studentList":[1,2]})");
        // With no target text the key is left out altogether instead of being sent as an empty
        // array.
        QTest::newRow("no targets") << "NO_SOUND"
                                    << "" << QByteArray(R"({"title":"NO_SOUND","detail":"d"})");
        // Text that does not parse counts as no targets; the request itself is still built.
        QTest::newRow("not JSON") << "NO_SOUND"
                                  << "[12," << QByteArray(R"({"title":"NO_SOUND","detail":"d"})");
    }

    void helpSeekingValue()
    {
        QFETCH(QString, title);
        QFETCH(QString, targets);
        QFETCH(QByteArray, expected);
        // The function is static, so no class window is needed for it.
        const QString value = CCourvaleClassWindow::helpSeekingValue(title, "d", targets);
        QVERIFY(value.contains('\n')); // the styled form
        // Comparing parsed objects leaves the order of the keys and the spacing open. The line
        // break check above covers the styled form separately.
        QCOMPARE(QJsonDocument::fromJson(value.toUtf8()).object(),
                 QJsonDocument::fromJson(expected).object());
    }
};

CLASS_WINDOW_SUITE_MAIN(TestClassWindowViews)

#include "tst_classwindowviews.moc"
