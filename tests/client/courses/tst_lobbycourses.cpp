// The course screens in the real lobby window after the demo student signed
// in (LobbyFixture: the application's start sequence, worker and school
// server): the map with the student's name and the countdown of the lesson
// about to start, the control bar to the intensive, AI and stage-test
// screens and back, a stage's lesson list, the lock toast and the lesson
// rating screen, the map's arrow keys, the train's drive-in, the AI row and
// the intensive description card. Every screen is grabbed and its named
// texts read back.
#include "ClassWindow/ClassroomDoorKeeper.h"
#include "LobbyFixture.h"
#include "ScreenCheck.h"
#include "lobby/CClassManager.h"
#include "lobby/CLevelListModel.h"
#include "lobby/COutlineWindow.h"
#include "lobby/guide/CGuideVideoManager.h"
#include "lobby/guide/CGuideVideoWindow.h"
#include "lobby/web/RankLevelWindow.h"
#include "lobby/web/StageTestWindow.h"
#include "services/ZorvanDataCenter.h"
#include "services/ZorvanStudent.h"

#include <QCursor>
#include <QDateTime>
#include <QDesktopServices>
#include <QJsonArray>
#include <QQmlContext>

#include <QtTest>

namespace {
// Takes the addresses the client hands to the system browser.
class BrowserStandIn : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

// Whether each change of a text comes in the same turn of the event loop
// as a step of a moving picture (and so in the same frame).
class StepWatch : public QObject
{
    Q_OBJECT
public:
    int steps = 0;
    int changes = 0;
    int apart = 0;
public slots:
    void step()
    {
        ++steps;
        if (m_inStep)
            return;
        m_inStep = true;
        QTimer::singleShot(0, this, [this] { m_inStep = false; });
    }
    void change()
    {
        ++changes;
        if (!m_inStep)
            ++apart;
    }

private:
    bool m_inStep = false;
};
} // namespace

class TestLobbyCourses : public QObject
{
    Q_OBJECT

    LobbyFixture m_lobby;

    CClassManager *classMgr() { return m_lobby.window()->classManager(); }
    int showType() { return int(classMgr()->showType()); }

    // A grab during which the ticking text stayed as it was.
    QImage steadyGrab(const QString &ticking)
    {
        for (int i = 0; i < 20; ++i) {
            const QString before = m_lobby.prop(ticking, "text").toString();
            const QImage shot = ScreenCheck::grab(m_lobby.window());
            if (m_lobby.prop(ticking, "text").toString() == before)
                return shot;
        }
        return QImage();
    }

    QImage keep(const QString &name)
    {
        QTest::qWait(600); // pictures and fades
        const QImage shot = ScreenCheck::grab(m_lobby.window());
        GrabKeep::keep(shot, name);
        return shot;
    }

    // Return buttons until the map shows (the intensive lessons return to the
    // intensive row first).
    bool backToMap()
    {
        for (int step = 0; step < 3 && showType() != CClassManager::MAIN_LIST; ++step) {
            const int from = showType();
            if (!m_lobby.settled() || !m_lobby.click("btnReturn")
                || !QTest::qWaitFor([&] { return showType() != from; }, 15000))
                return false;
        }
        return m_lobby.waitScreen(CClassManager::MAIN_LIST, "mainLevelListView");
    }

    // From the next list answer on, the server answers every course list
    // with the seed timetable after `change` (times shifted to now, as the
    // server does), and the screen on show reloads it.
    bool answerWith(const std::function<void(QJsonObject &)> &change)
    {
        QFile seed(QStringLiteral(SCHOOLSERVER_SEED_DATA "/timetable.json"));
        if (!seed.open(QIODevice::ReadOnly))
            return false;
        QByteArray text = seed.readAll();
        text.replace("{{server}}", m_lobby.server().url().toUtf8());
        text.replace("{{http}}", m_lobby.server().url().toUtf8());
        QJsonObject list = QJsonDocument::fromJson(text).object();
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const qint64 shift = (now - qint64(list.value("current_timestamp").toDouble())) / 60000 * 60000;
        list = shifted(list, shift).toObject();
        list["current_timestamp"] = double(now);
        change(list);
        m_ownAnswers = true;
        return m_lobby.server().addScenario(
            { { "method", "GET" },
              { "path", "/corvale-web/course/info/version2/get/student/course/info/list" },
              { "body", QJsonObject { { "code", 0 }, { "result", list } } } });
    }
    static QJsonValue shifted(const QJsonValue &value, qint64 shift)
    {
        static const QStringList times { "class_start_time", "class_end_time", "unlock_time" };
        if (value.isArray()) {
            QJsonArray out;
            for (const QJsonValue &v : value.toArray())
                out.append(shifted(v, shift));
            return out;
        }
        if (!value.isObject())
            return value;
        QJsonObject out = value.toObject();
        for (auto it = out.begin(); it != out.end(); ++it) {
            if (times.contains(it.key()) && it.value().toDouble() != 0)
                it.value() = it.value().toDouble() + double(shift);
            else
                it.value() = shifted(it.value(), shift);
        }
        return out;
    }
    // Back to the seed's answers.
    bool m_ownAnswers = false;
    bool seedAnswers()
    {
        m_ownAnswers = false;
        if (!m_lobby.server().reset())
            return false;
        QSignalSpy answer(classMgr(), &CClassManager::responseGetCourseList);
        QMetaObject::invokeMethod(classMgr(), "Refresh");
        return answer.wait(15000);
    }

    // A key pressed and released on the lobby window, as the keyboard sends it.
    void key(Qt::Key k) { QTest::keyClick(m_lobby.window(), k); }

    // The screen's item of that name whose rectangle in the window is `rect`.
    static QRectF sceneRect(QQuickItem *item)
    {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(!qEnvironmentVariableIsEmpty("DISPLAY"));
        QVERIFY(m_lobby.start());
        QVERIFY(m_lobby.signIn());
        QVERIFY(m_lobby.settled(30000));
    }

    void cleanup()
    {
        if (m_ownAnswers)
            QVERIFY(seedAnswers());
        QVERIFY(backToMap());
    }

    // The lobby publishes its controllers in their order, before its QML.
    void published()
    {
        QQmlContext *context = m_lobby.window()->rootContext();
        CCourvaleMainWindow *w = m_lobby.window();
        QCOMPARE(context->contextProperty("ClassMgr").value<QObject *>(),
                 static_cast<QObject *>(w->classManager()));
        QCOMPARE(context->contextProperty("GuideVideoMgr").value<QObject *>(),
                 static_cast<QObject *>(w->guideVideoManager()));
        QCOMPARE(context->contextProperty("OutlineWindow").value<QObject *>(),
                 static_cast<QObject *>(w->outlineWindow()));
        QCOMPARE(context->contextProperty("mainListModel").value<QObject *>(),
                 static_cast<QObject *>(w->classManager()->mainListModel()));
        // The fixture marked the guide video played: no mask, no video window.
        QVERIFY(!w->guideVideoManager()->videoWindow());
        QVERIFY(!m_lobby.item("guideVideoMask"));
    }

    // The lesson about to start greets the student with the class tip over
    // the lobby; its close button takes it away.
    void classTipAfterSignIn()
    {
        QVERIFY(m_lobby.signOut());
        QVERIFY(m_lobby.signIn(false));
        QTRY_VERIFY_WITH_TIMEOUT(m_lobby.item("classTipsOverlay"), 10000);
        const QString text = m_lobby.prop("tipsText", "text").toString();
        QVERIFY2(text.startsWith("课程将在") && text.contains("课程: Colours"), qPrintable(text));
        const QImage shot = keep("lobby-class-tip.png");
        QCOMPARE(m_lobby.flatPicture(shot, { "tipBox", "enterButton", "closeButton" }), QString());
        QVERIFY(m_lobby.dismissClassTips());
        QVERIFY(!m_lobby.item("classTipsOverlay"));
    }

    // The map of the demo timetable: the student's name, the stage card of
    // the lesson about to start with its countdown.
    void mapScreen()
    {
        QVERIFY(m_lobby.waitScreen(CClassManager::MAIN_LIST, "mainLevelListView"));
        QCOMPARE(m_lobby.prop("nickName", "text").toString(), QString("Mia"));
        QTRY_VERIFY_WITH_TIMEOUT(m_lobby.item("cardText"), 10000);
        const QString countdown = m_lobby.prop("cardText", "text").toString();
        QVERIFY2(QRegularExpression("^距离上课还有 (0\\d|1[0-5]):\\d\\d$").match(countdown).hasMatch(),
                 qPrintable(countdown));
        QCOMPARE(m_lobby.prop("cardTopic", "text").toString(), QString("Colours"));
        // It counts down by the second.
        QTRY_VERIFY_WITH_TIMEOUT(m_lobby.prop("cardText", "text").toString() != countdown, 3000);

        const QImage shot = steadyGrab("cardText");
        QVERIFY(!shot.isNull());
        GrabKeep::keep(shot, "lobby-map.png");
        QCOMPARE(m_lobby.unreadText(shot, { "nickName", "cardText", "cardTopic" }), QString());
        QCOMPARE(m_lobby.flatPicture(shot, { "levelBanner", "stagePicture", "namePlate", "settingEntry" }),
                 QString());
    }

    // While the AI entry steps (20 times a second), the countdown's second
    // ticks wait for its next step, so that both are drawn in one frame;
    // the countdown still changes every second.
    void countdownOnTheAiEntrysSteps()
    {
        QVERIFY(m_lobby.waitScreen(CClassManager::MAIN_LIST, "mainLevelListView"));
        QQuickItem *sprite = m_lobby.item("aiEntry");
        QVERIFY(sprite);
        QTRY_VERIFY(sprite->property("stepping").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(m_lobby.item("cardText"), 10000);
        StepWatch watch;
        QVERIFY(connect(sprite, SIGNAL(frameChanged()), &watch, SLOT(step())));
        QVERIFY(connect(m_lobby.item("cardText"), SIGNAL(textChanged(QString)), &watch, SLOT(change())));
        QTRY_VERIFY_WITH_TIMEOUT(watch.changes >= 3, 10000);
        QCOMPARE(watch.apart, 0);
        QVERIFY2(watch.steps > 3 * watch.changes, qPrintable(QString::number(watch.steps)));
    }

    // The pointer itself (moved on the display, so that the X server sends
    // the motion) over a button of the map shows its hover picture, and
    // leaving the button takes the hover away again; the lobby's click
    // filter, off while nothing covers the lobby, takes no hover either.
    void pointerHover_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("control bar") << "settingEntry";
        QTest::newRow("map arrow") << "levelRight";
    }

    void pointerHover()
    {
        QFETCH(QString, button);
        QVERIFY(m_lobby.waitScreen(CClassManager::MAIN_LIST, "mainLevelListView"));
        QQuickItem *item = m_lobby.item(button);
        QVERIFY(item);
        QVERIFY(!m_lobby.prop("lobbyMouseFilter", "enabled").toBool());
        QCOMPARE(item->property("stateIndex").toInt(), 0);
        const QRect area = sceneRect(item).toRect();
        const QImage before = ScreenCheck::grab(m_lobby.window()).copy(area);

        QCursor::setPos(m_lobby.window()->mapToGlobal(area.center()));
        QTRY_VERIFY_WITH_TIMEOUT(item->property("hovered").toBool(), 5000);
        QCOMPARE(item->property("stateIndex").toInt(), 1);
        QTest::qWait(100); // the frame with the hover picture
        const QImage hovered = ScreenCheck::grab(m_lobby.window());
        GrabKeep::keep(hovered, "lobby-hover-" + button + ".png");
        QVERIFY(hovered.copy(area) != before);

        // Out to the map beside the button.
        QCursor::setPos(m_lobby.window()->mapToGlobal(QPoint(area.left() - 8, area.center().y())));
        QTRY_VERIFY_WITH_TIMEOUT(!item->property("hovered").toBool(), 5000);
        QCOMPARE(item->property("stateIndex").toInt(), 0);
    }

    // The control bar's entries switch to the intensive, AI and stage-test
    // screens; each one's return button goes back to the map.
    void controlBarScreens_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("intensive") << "intensiveEntry" << int(CClassManager::INTENSIVE_LIST)
                                   << "intensiveLevelListView" << QStringList { "intensiveTopicZh" };
        QTest::newRow("ai") << "aiEntry" << int(CClassManager::AI_LIST) << "aiDetailListView"
                            << QStringList { "aiTeacherName", "aiDate" };
        QTest::newRow("stage tests") << "stageTestEntry" << int(CClassManager::STAGE_TEST_LIST)
                                     << "stageTestListView" << QStringList();
    }

    void controlBarScreens()
    {
        QFETCH(QString, entry);
        QFETCH(int, type);
        QFETCH(QString, screen);
        QFETCH(QStringList, texts);
        QVERIFY(m_lobby.settled());
        QVERIFY(m_lobby.click(entry));
        QVERIFY(m_lobby.waitScreen(type, screen));
        QTest::qWait(2500); // the screen's own entry movement
        const QImage shot = keep("lobby-" + screen + ".png");
        QCOMPARE(m_lobby.unreadText(shot, texts), QString());
        QCOMPARE(m_lobby.flatPicture(shot, { screen, "btnReturn" }), QString());
        if (type == CClassManager::INTENSIVE_LIST) {
            // The title banner keeps clear of the ribbons of the stage cards.
            QCOMPARE(m_lobby.flatPicture(shot, { "intensiveTitle", "intensiveStagePicture" }), QString());
            const QRect title = ScreenCheck::itemRect(m_lobby.window(), "intensiveTitle");
            for (QQuickItem *card : ScreenCheck::visibleItems(m_lobby.lobbyView(), "intensiveStageCard")) {
                const QRectF r = card->mapRectToScene(QRectF(0, -42, card->width(), card->height() + 42));
                QVERIFY2(!title.intersects(r.toRect()), "the title covers a stage card's ribbon");
            }
        }
        // The control bar stays over the screen.
        QVERIFY(m_lobby.item("settingEntry"));
        QVERIFY(m_lobby.click("btnReturn"));
        QVERIFY(m_lobby.waitScreen(CClassManager::MAIN_LIST, "mainLevelListView"));
    }

    // A switch to another screen loads it only when the clouds have closed
    // over the old one, also when the list answer comes before that.
    void switchAtCloudMiddle()
    {
        QVERIFY(m_lobby.waitScreen(CClassManager::MAIN_LIST, "mainLevelListView"));
        QObject *clouds = m_lobby.frame()->findChild<QObject *>("listSwitchLoadingView");
        QVERIFY(clouds);
        QSignalSpy middle(clouds, SIGNAL(switchMiddle()));
        int typeChanges = 0;
        bool loadedBeforeClouds = false;
        const QMetaObject::Connection watch = connect(classMgr(), &CClassManager::showTypeChanged, this, [&] {
            ++typeChanges;
            if (middle.isEmpty() && m_lobby.frame()->findChild<QQuickItem *>("stageTestListView") != nullptr)
                loadedBeforeClouds = true;
        });
        QVERIFY(m_lobby.click("stageTestEntry"));
        QVERIFY(m_lobby.waitScreen(CClassManager::STAGE_TEST_LIST, "stageTestListView"));
        disconnect(watch);
        QCOMPARE(typeChanges, 1);
        QCOMPARE(middle.size(), 1);
        QVERIFY2(!loadedBeforeClouds, "the new screen showed before the clouds had closed");
    }

    // The intensive stages ask for their status first: the answer 0 opens
    // the second stage's lessons, the first stage's answer its QR popup.
    void intensiveStages()
    {
        QVERIFY(m_lobby.click("intensiveEntry"));
        QVERIFY(m_lobby.waitScreen(CClassManager::INTENSIVE_LIST, "intensiveLevelListView"));
        QTest::qWait(1500);
        QList<QQuickItem *> stages = ScreenCheck::visibleItems(m_lobby.lobbyView(), "intensiveStagePicture");
        QVERIFY(stages.size() >= 2);
        QVERIFY(QuickInput::click(m_lobby.window(), stages.at(1)));
        QVERIFY(m_lobby.waitScreen(CClassManager::INTENSIVE_DETAIL_LIST, "intensiveDetailListView"));
        QCOMPARE(classMgr()->intensiveShowStageId(), 502);
        QTest::qWait(3500); // the train drives in
        const QImage shot = keep("lobby-intensive-lessons.png");
        QCOMPARE(m_lobby.unreadText(shot, { "courseTopic" }), QString());
        // Its return button goes back to the map.
        QVERIFY(m_lobby.click("btnReturn"));
        QVERIFY(m_lobby.waitScreen(CClassManager::MAIN_LIST, "mainLevelListView"));
        QVERIFY(m_lobby.click("intensiveEntry"));
        QVERIFY(m_lobby.waitScreen(CClassManager::INTENSIVE_LIST, "intensiveLevelListView"));
        QTest::qWait(1500);

        stages = ScreenCheck::visibleItems(m_lobby.lobbyView(), "intensiveStagePicture");
        QVERIFY(QuickInput::click(m_lobby.window(), stages.at(0)));
        QQuickItem *container = m_lobby.item("viewContainer");
        QVERIFY(container);
        QTRY_COMPARE_WITH_TIMEOUT(container->property("currentName").toString(), QString("QrcodePopup2"),
                                  15000);
        // The stage's QR picture from the server shows in it.
        QTRY_COMPARE_WITH_TIMEOUT(m_lobby.prop("qrcodeImage", "status").toInt(), 1, 10000); // Image.Ready
        const QImage qr = keep("lobby-intensive-qr.png");
        QCOMPARE(m_lobby.flatPicture(qr, { "qrcodeImage" }), QString());
        QVERIFY(QMetaObject::invokeMethod(container, "pop"));
        QCOMPARE(showType(), int(CClassManager::INTENSIVE_LIST));
    }

    // An opaque pixel of the current stage opens its lessons: the lesson
    // about to start, its countdown and topic.
    void lessonList()
    {
        QVERIFY(m_lobby.waitScreen(CClassManager::MAIN_LIST, "mainLevelListView"));
        QCOMPARE(ScreenCheck::visibleItems(m_lobby.lobbyView(), "stagePicture").size(), 3);
        QVERIFY(m_lobby.openStage(1));
        QCOMPARE(classMgr()->showStageId(), 102);
        QTest::qWait(3500); // the train drives in
        QQuickItem *list = m_lobby.item("mainDetailListView");
        const QList<QQuickItem *> titles = ScreenCheck::visibleItems(list, "courseTitle");
        const QList<QQuickItem *> topics = ScreenCheck::visibleItems(list, "courseTopic");
        QVERIFY(!titles.isEmpty());
        QCOMPARE(titles.first()->property("text").toString(), QString("即将上课"));
        QCOMPARE(topics.first()->property("text").toString(), QString("Colours"));
        const QImage shot = steadyGrab("courseTime");
        GrabKeep::keep(shot, "lobby-lessons.png");
        QCOMPARE(m_lobby.unreadText(shot, { "courseTitle", "courseTopic" }), QString());
        QCOMPARE(m_lobby.flatPicture(shot, { "courseState", "btnOutline", "btnEnter" }), QString());
    }

    // The booking entry shows the school's booking QR picture.
    void bookingQr()
    {
        QVERIFY(m_lobby.waitScreen(CClassManager::MAIN_LIST, "mainLevelListView"));
        QVERIFY(m_lobby.click("bookingEntry"));
        QQuickItem *container = m_lobby.item("viewContainer");
        QTRY_COMPARE(container->property("currentName").toString(), QString("QrcodePopup"));
        QTRY_COMPARE_WITH_TIMEOUT(m_lobby.prop("qrcodeImage", "status").toInt(), 1, 10000); // Image.Ready
        const QImage shot = keep("lobby-booking-qr.png");
        QCOMPARE(m_lobby.flatPicture(shot, { "qrcodeImage" }), QString());
        QVERIFY(QMetaObject::invokeMethod(container, "pop"));
    }

    // A lock after the current stage shows its toast.
    void lockToast()
    {
        QVERIFY(m_lobby.waitScreen(CClassManager::MAIN_LIST, "mainLevelListView"));
        QQuickItem *lock = ScreenCheck::visibleItems(m_lobby.lobbyView(), "stageLock").value(0);
        QVERIFY(lock);
        QVERIFY(QuickInput::click(m_lobby.window(), lock));
        QTRY_VERIFY(m_lobby.item("toastText"));
        QCOMPARE(m_lobby.prop("toastText", "text").toString(),
                 QString("坚持学习，就可以在这个岛屿上探索啦~"));
        const QImage shot = keep("lobby-lock-toast.png");
        QCOMPARE(m_lobby.unreadText(shot, { "toastText" }), QString());
        // No lesson list opened.
        QCOMPARE(showType(), int(CClassManager::MAIN_LIST));
        QTRY_VERIFY_WITH_TIMEOUT(!m_lobby.item("toastText"), 6000);
    }

    // The arrow keys move across the map's levels as the arrows do, and stop
    // at the first and the last level; after a popup has closed the keys are
    // the map's again.
    void mapKeys()
    {
        QVERIFY(m_lobby.waitScreen(CClassManager::MAIN_LIST, "mainLevelListView"));
        m_lobby.window()->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_lobby.window()));
        const int levels = classMgr()->mainListModel()->rowCount();
        QVERIFY2(levels >= 2, "the demo map has one level");
        const int start = classMgr()->showLevel();
        for (int i = start; i > 1; --i) {
            key(Qt::Key_Left);
            QTRY_COMPARE(classMgr()->showLevel(), i - 1);
        }
        key(Qt::Key_Left);
        QTest::qWait(300);
        QCOMPARE(classMgr()->showLevel(), 1);
        for (int i = 1; i < levels; ++i) {
            key(Qt::Key_Right);
            QTRY_COMPARE(classMgr()->showLevel(), i + 1);
        }
        key(Qt::Key_Right);
        QTest::qWait(300);
        QCOMPARE(classMgr()->showLevel(), levels);
        QCOMPARE(m_lobby.item("levelPath")->property("currentIndex").toInt(), levels - 1);

        // A popup over the map holds the keys; once it is closed, the map has them.
        QVERIFY(m_lobby.settled());
        QVERIFY(m_lobby.click("bookingEntry"));
        QQuickItem *container = m_lobby.item("viewContainer");
        QTRY_COMPARE(container->property("currentName").toString(), QString("QrcodePopup"));
        key(Qt::Key_Left);
        QTest::qWait(300);
        QCOMPARE(classMgr()->showLevel(), levels);
        QVERIFY(QMetaObject::invokeMethod(container, "pop"));
        QVERIFY(m_lobby.settled());
        for (int i = levels; i > start; --i) {
            key(Qt::Key_Left);
            QTRY_COMPARE(classMgr()->showLevel(), i - 1);
        }
    }

    // A stage opened for the first time: the train stands a window's worth
    // of cars back, then drives in with the engine puffing and the wheels
    // turning once per car, anticlockwise; opened again, it stands at once.
    void trainDriveIn()
    {
        QVERIFY(m_lobby.waitScreen(CClassManager::MAIN_LIST, "mainLevelListView"));
        const QString key = QString("%1-1").arg(classMgr()->showLevel());
        QVERIFY2(!CConfigManager::GetInstance()->GetStageAnimation(key), "the stage was opened before");
        QVERIFY(m_lobby.openStage(0));
        QQuickItem *list = m_lobby.item("mainDetailListView");
        QQuickItem *wheel = ScreenCheck::visibleItems(list, "engineWheel").value(0);
        QVERIFY(wheel);
        const int from = list->property("classIndex").toInt();
        QVERIFY2(from < 0, "the train does not start back");
        const qreal angle = wheel->rotation();
        QTRY_VERIFY_WITH_TIMEOUT(list->property("moving").toBool(), 5000);
        const int to = list->property("classIndex").toInt();
        QVERIFY(to > from);
        QVERIFY(m_lobby.item("engineSmoke"));
        QTRY_VERIFY(wheel->rotation() < angle - 1);
        GrabKeep::keep(ScreenCheck::grab(m_lobby.window()), "lobby-train-driving.png");
        QTRY_VERIFY_WITH_TIMEOUT(!list->property("moving").toBool(), 15000);
        QCOMPARE(wheel->rotation(), angle - 360.0 * (to - from));
        QVERIFY(!m_lobby.item("engineSmoke"));
        const qreal zoom = list->property("zoom").toReal();
        QQuickItem *train = ScreenCheck::visibleItems(list, "lessonTrain").value(0);
        QCOMPARE(train->x(), -535 * zoom * to);
        keep("lobby-train-arrived.png");

        QVERIFY(backToMap());
        QVERIFY(m_lobby.openStage(0));
        list = m_lobby.item("mainDetailListView");
        QCOMPARE(list->property("classIndex").toInt(), to);
        QTest::qWait(2500); // past the time a drive-in would start
        QVERIFY(!list->property("moving").toBool());
        QCOMPARE(list->property("classIndex").toInt(), to);
    }

    // Six AI courses: after each arrow press, left and right, every card in
    // view lies wholly inside the window and the cards stand a pitch of 641
    // apart from the lead of 267.
    void aiRow()
    {
        QVERIFY(answerWith([](QJsonObject &list) {
            QJsonArray ai = list.value("ai_list").toArray();
            const QJsonObject model = ai.last().toObject();
            for (int i = ai.size(); i < 6; ++i) {
                QJsonObject more = model;
                more["course_id"] = QString("ai-49%1").arg(i);
                more["topic"] = QString("AI Lesson %1").arg(i + 1);
                more["lesson"] = i + 1;
                ai.append(more);
            }
            list["ai_list"] = ai;
        }));
        QVERIFY(m_lobby.click("aiEntry"));
        QVERIFY(m_lobby.waitScreen(CClassManager::AI_LIST, "aiDetailListView"));
        QQuickItem *root = m_lobby.item("aiDetailListView");
        QQuickItem *row = m_lobby.item("aiList");
        QTRY_COMPARE(row->property("count").toInt(), 6);
        const qreal zoom = root->property("zoom").toReal();
        const QRectF window(0, 0, m_lobby.window()->width(), m_lobby.window()->height());
        const QRectF rowRect = sceneRect(row);
        auto checkCards = [&](const QString &when) {
            QList<QQuickItem *> cards;
            for (QQuickItem *card : ScreenCheck::visibleItems(row, "aiCard")) {
                if (sceneRect(card).intersects(rowRect))
                    cards << card;
            }
            if (cards.isEmpty())
                return QString("%1: no card in view").arg(when);
            std::sort(cards.begin(), cards.end(),
                      [](QQuickItem *a, QQuickItem *b) { return a->x() < b->x(); });
            for (int i = 0; i < cards.size(); ++i) {
                const QRectF r = sceneRect(cards.at(i));
                if (!rowRect.adjusted(-0.5, -0.5, 0.5, 0.5).contains(r) || !window.contains(r))
                    return QString("%1: a card is cut (%2, %3 wide)").arg(when).arg(r.x()).arg(r.width());
                if (qAbs(r.x() - (267 + 641 * i) * zoom) > 0.5)
                    return QString("%1: card %2 stands at %3").arg(when).arg(i).arg(r.x());
            }
            return QString();
        };
        QCOMPARE(checkCards("opened"), QString());
        keep("lobby-ai-row.png");
        int presses = 0;
        while (m_lobby.item("arrowRight") && presses < 6) {
            const int index = root->property("classIndex").toInt();
            QVERIFY(m_lobby.click("arrowRight"));
            QTRY_VERIFY(root->property("classIndex").toInt() > index);
            QTRY_VERIFY_WITH_TIMEOUT(!row->property("moving").toBool(), 5000);
            QCOMPARE(checkCards(QString("right to %1").arg(root->property("classIndex").toInt())), QString());
            ++presses;
        }
        QVERIFY(presses > 0);
        QVERIFY(!m_lobby.item("arrowRight"));
        keep("lobby-ai-row-end.png");
        QTRY_VERIFY(m_lobby.item("arrowLeft"));
        QVERIFY(m_lobby.click("arrowLeft"));
        QTRY_VERIFY_WITH_TIMEOUT(!row->property("moving").toBool(), 5000);
        QCOMPARE(checkCards("left"), QString());
    }

    // The intensive description card: a long description scrolls to its
    // end under the wheel, a long Chinese topic is a marquee, a click on the
    // card's transparent corner reaches the stage.
    void intensiveDescription()
    {
        const QString longText = QStringLiteral(
            "Children meet every letter with its sound, sing the letter songs, blend short words, read "
            "them aloud in little stories and spell them with picture cards, week after week, until "
            "reading on their own feels like play. THE END");
        QVERIFY(answerWith([&](QJsonObject &list) {
            QJsonArray stages = list.value("intensive_list").toArray();
            QJsonObject first = stages.first().toObject();
            first["phase_desc"] = longText;
            first["phase_topic_zh"] = QStringLiteral("自然拼读：字母和发音，一起唱字母歌，读小故事");
            stages[0] = first;
            list["intensive_list"] = stages;
        }));
        QVERIFY(m_lobby.click("intensiveEntry"));
        QVERIFY(m_lobby.waitScreen(CClassManager::INTENSIVE_LIST, "intensiveLevelListView"));
        // The stages are made again when the answer comes after the screen.
        QQuickItem *desc = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (desc = ScreenCheck::visibleItems(m_lobby.lobbyView(), "intensiveDesc").value(0))
                && desc->property("text").toString() == longText,
            10000);
        QVERIFY(m_lobby.settled());
        QObject *flick = desc->property("flickableItem").value<QObject *>();
        QVERIFY(flick);
        const qreal end = flick->property("contentHeight").toReal() - desc->height();
        QVERIFY2(end > 0, "the long description fits without scrolling");
        const QPoint centre = sceneRect(desc).center().toPoint();
        QTest::mouseMove(m_lobby.window(), centre);
        for (int i = 0; i < 40 && flick->property("contentY").toReal() < end - 1; ++i) {
            QWheelEvent wheel(QPointF(centre), QPointF(m_lobby.window()->mapToGlobal(centre)), QPoint(0, -30),
                              QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(m_lobby.window(), &wheel);
            QCoreApplication::processEvents();
        }
        QTRY_VERIFY(flick->property("contentY").toReal() >= end - 1);
        // The last line shows at the foot of the text.
        const QImage scrolled = keep("lobby-intensive-description-end.png");
        const QRect foot = sceneRect(desc).adjusted(0, desc->height() / 2, -10, 0).toRect();
        const QImage footCrop = scrolled.copy(foot);
        GrabKeep::keep(footCrop, "lobby-crop-intensiveDesc-end.png");
        const QString read = ScreenCheck::readText(footCrop, "eng");
        QVERIFY2(read.contains("THEEND") || read.contains("THE END"), qPrintable(read));

        // The long Chinese topic is a marquee (its run under the mouse is
        // tested with the course screens alone).
        QQuickItem *marquee = ScreenCheck::visibleItems(m_lobby.lobbyView(), "intensiveTopicZh").value(0);
        QVERIFY(marquee && marquee->property("racing").toBool());

        // The card's top left corner is transparent: the click asks the status
        // of the stage below.
        QQuickItem *card = ScreenCheck::visibleItems(m_lobby.lobbyView(), "intensiveDescription").value(0);
        QSignalSpy status(classMgr(), &CClassManager::signalGetIntensiveStageStatus);
        QTest::mouseClick(m_lobby.window(), Qt::LeftButton, Qt::NoModifier,
                          card->mapToScene(QPointF(4, 4)).toPoint());
        QTRY_COMPARE(status.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(m_lobby.item("viewContainer")->property("depth").toInt() > 0, 15000);
        QVERIFY(QMetaObject::invokeMethod(m_lobby.item("viewContainer"), "pop"));
        // A click inside the card is the card's.
        QVERIFY(m_lobby.settled());
        QTest::mouseClick(m_lobby.window(), Qt::LeftButton, Qt::NoModifier,
                          sceneRect(desc).center().toPoint());
        QTest::qWait(300);
        QCOMPARE(status.size(), 1);
    }

    // The finished lesson without a rating opens the rating screen over the
    // lesson list, which its close button takes away again.
    void ratingScreen()
    {
        QVERIFY(m_lobby.waitScreen(CClassManager::MAIN_LIST, "mainLevelListView"));
        QVERIFY(QMetaObject::invokeMethod(classMgr(), "GetCourseList", Q_ARG(int, 2), Q_ARG(int, 1),
                                          Q_ARG(int, 1), Q_ARG(int, 101)));
        QVERIFY(m_lobby.waitScreen(CClassManager::MAIN_DETAIL_LIST, "mainDetailListView"));
        QTest::qWait(3500);
        QTRY_VERIFY(m_lobby.item("evaluateEntry"));
        QVERIFY(m_lobby.click("evaluateEntry"));
        QQuickItem *container = m_lobby.item("viewContainer");
        QVERIFY(container);
        QTRY_COMPARE(container->property("currentName").toString(), QString("ClassEvaluateView"));
        QQuickItem *rating = container->property("currentItem").value<QQuickItem *>();
        QVERIFY(rating);
        QCOMPARE(rating->property("showType").toInt(), int(CClassManager::MAIN_DETAIL_LIST));
        QTest::qWait(1000);
        keep("lobby-rating.png");
        QVERIFY(QMetaObject::invokeMethod(rating, "closeScreen"));
        QTRY_COMPARE(container->property("depth").toInt(), 0);
    }

    // The web windows' links: closing one reloads the course list, the rank
    // window without an address opens the older self-test page, and a class
    // join closes them without a reload.
    void webWindowConnections()
    {
        QVERIFY(m_lobby.waitScreen(CClassManager::MAIN_LIST, "mainLevelListView"));
        RankLevelWindow *rank = m_lobby.window()->rankLevelWindow();
        StageTestWindow *stage = m_lobby.window()->stageTestWindow();
        QSignalSpy lists(classMgr(), &CClassManager::signalGetCourseList);
        emit rank->signalRefreshCourses();
        emit stage->signalRefreshCourses();
        QCOMPARE(lists.size(), 2);
        QCOMPARE(lists.at(0).at(1).toInt(), int(CClassManager::MAIN_LIST));
        QVERIFY(m_lobby.waitScreen(CClassManager::MAIN_LIST, "mainLevelListView"));

        BrowserStandIn browser;
        QDesktopServices::setUrlHandler("https", &browser, "open");
        QDesktopServices::setUrlHandler("http", &browser, "open");
        // The older self-test page of the student's record; the one-time
        // token goes only to an https page (the fixture's server is http).
        ZorvanStudent *student = dynamic_cast<ZorvanStudent *>(m_lobby.app()->dataCenter()->GetUser().data());
        QVERIFY(student);
        student->selfTestUrl = QString("https://127.0.0.1:%1/pages/selftest").arg(m_lobby.server().port());
        QSignalSpy tokenAsked(m_lobby.account(), &CAccountManager::signalGetOnceTimeToken);
        emit rank->signalRunSelfTest();
        QCOMPARE(tokenAsked.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(browser.opened.size(), 1, 10000);
        QDesktopServices::unsetUrlHandler("https");
        QDesktopServices::unsetUrlHandler("http");
        QCOMPARE(browser.opened.first().path(), QString("/pages/selftest"));
        QVERIFY(QUrlQuery(browser.opened.first()).hasQueryItem("t"));

        QSignalSpy rankReload(rank, &RankLevelWindow::signalRefreshCourses);
        QSignalSpy stageReload(stage, &StageTestWindow::signalRefreshCourses);
        rank->show();
        stage->show();
        QTRY_VERIFY(rank->isVisible() && stage->isVisible());
        emit ClassroomDoorKeeper::GetInstance()->signalGetClassroomInfoBegin(QSharedPointer<ZorvanCourse>(),
                                                                             false);
        QVERIFY(!rank->isVisible());
        QVERIFY(!stage->isVisible());
        QCOMPARE(rankReload.size() + stageReload.size(), 0);
        QCOMPARE(lists.size(), 2);
    }
};

LOBBY_TEST_MAIN(TestLobbyCourses)

#include "tst_lobbycourses.moc"
