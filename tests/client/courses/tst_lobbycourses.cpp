// The course screens in the real lobby window after the demo student signed
// in (LobbyFixture: the application's start sequence, worker and school
// server): the map with the student's name and the countdown of the lesson
// about to start, the control bar to the intensive, AI and stage-test
// screens and back, a stage's lesson list, the lock toast and the lesson
// rating screen. Every screen is grabbed and its named texts read back.
#include "CClassManager.h"
#include "CLevelListModel.h"
#include "COutlineWindow.h"
#include "GuideVideo/CGuideVideoManager.h"
#include "GuideVideo/CGuideVideoWindow.h"
#include "LobbyFixture.h"

#include <QQmlContext>

#include <QtTest>

namespace {
// Visible items of that name in the visual tree, left to right.
void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    if (!item->isVisible())
        return;
    if (item->objectName() == name)
        out << item;
    for (QQuickItem *child : item->childItems())
        collect(child, name, out);
}

QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> out;
    if (root)
        collect(root, name, out);
    std::sort(out.begin(), out.end(), [](QQuickItem *a, QQuickItem *b) {
        return a->mapToScene(QPointF()).x() < b->mapToScene(QPointF()).x();
    });
    return out;
}
} // namespace

class TestLobbyCourses : public QObject
{
    Q_OBJECT

    LobbyFixture m_lobby;

    CClassManager *classMgr() { return m_lobby.window()->classManager(); }
    QQuickItem *lobbyView() { return m_lobby.item("mainWindow"); }
    int showType() { return int(classMgr()->showType()); }

    // Nothing above the lobby swallows clicks: start animation, loading
    // views, popups and toast are over.
    bool settled(int ms = 15000)
    {
        return QTest::qWaitFor([this] { return lobbyView() && !lobbyView()->property("blocked").toBool(); },
                               ms);
    }

    // The screen of that root name shown for that list type, settled.
    bool waitScreen(int type, const QString &rootName)
    {
        // Every new timetable within the preparation time brings the class
        // tip again; it is closed as a child closes it.
        return QTest::qWaitFor([&] { return showType() == type && m_lobby.item(rootName) != nullptr; }, 15000)
            && settled() && m_lobby.dismissClassTips() && settled();
    }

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

    bool backToMap()
    {
        if (showType() == CClassManager::MAIN_LIST)
            return settled();
        return m_lobby.click("btnReturn") && waitScreen(CClassManager::MAIN_LIST, "mainLevelListView");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(!qEnvironmentVariableIsEmpty("DISPLAY"));
        QVERIFY(m_lobby.start());
        QVERIFY(m_lobby.signIn());
        QVERIFY(settled(30000));
    }

    void cleanup() { QVERIFY(backToMap()); }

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

    // The map of the demo timetable: the student's name, the stage card of
    // the lesson about to start with its countdown.
    void mapScreen()
    {
        QVERIFY(waitScreen(CClassManager::MAIN_LIST, "mainLevelListView"));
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
        QVERIFY(settled());
        QVERIFY(m_lobby.click(entry));
        QVERIFY(waitScreen(type, screen));
        QTest::qWait(2500); // the screen's own entry movement
        const QImage shot = keep("lobby-" + screen + ".png");
        QCOMPARE(m_lobby.unreadText(shot, texts), QString());
        QCOMPARE(m_lobby.flatPicture(shot, { screen, "btnReturn" }), QString());
        if (type == CClassManager::INTENSIVE_LIST) {
            // The title banner keeps clear of the ribbons of the stage cards.
            QCOMPARE(m_lobby.flatPicture(shot, { "intensiveTitle", "intensiveStagePicture" }), QString());
            const QRect title = ScreenCheck::itemRect(m_lobby.window(), "intensiveTitle");
            for (QQuickItem *card : itemsNamed(lobbyView(), "intensiveStageCard")) {
                const QRectF r = card->mapRectToScene(QRectF(0, -42, card->width(), card->height() + 42));
                QVERIFY2(!title.intersects(r.toRect()), "the title covers a stage card's ribbon");
            }
        }
        // The control bar stays over the screen.
        QVERIFY(m_lobby.item("settingEntry"));
        QVERIFY(m_lobby.click("btnReturn"));
        QVERIFY(waitScreen(CClassManager::MAIN_LIST, "mainLevelListView"));
    }

    // An opaque pixel of the current stage opens its lessons: the lesson
    // about to start, its countdown and topic.
    void lessonList()
    {
        QVERIFY(waitScreen(CClassManager::MAIN_LIST, "mainLevelListView"));
        const QList<QQuickItem *> stages = itemsNamed(lobbyView(), "stagePicture");
        QCOMPARE(stages.size(), 3);
        QQuickItem *stage = stages.at(1);
        const QPoint sand = stage->mapToScene(QPointF(stage->width() / 2, stage->height() * 0.72)).toPoint();
        QTest::mouseClick(m_lobby.window(), Qt::LeftButton, Qt::NoModifier, sand);
        QVERIFY(waitScreen(CClassManager::MAIN_DETAIL_LIST, "mainDetailListView"));
        QCOMPARE(classMgr()->showStageId(), 102);
        QTest::qWait(3500); // the train drives in
        QQuickItem *list = m_lobby.item("mainDetailListView");
        const QList<QQuickItem *> titles = itemsNamed(list, "courseTitle");
        const QList<QQuickItem *> topics = itemsNamed(list, "courseTopic");
        QVERIFY(!titles.isEmpty());
        QCOMPARE(titles.first()->property("text").toString(), QString("即将上课"));
        QCOMPARE(topics.first()->property("text").toString(), QString("Colours"));
        const QImage shot = steadyGrab("courseTime");
        GrabKeep::keep(shot, "lobby-lessons.png");
        QCOMPARE(m_lobby.unreadText(shot, { "courseTitle", "courseTopic" }), QString());
        QCOMPARE(m_lobby.flatPicture(shot, { "courseState", "btnOutline", "btnEnter" }), QString());
    }

    // A lock after the current stage shows its toast.
    void lockToast()
    {
        QVERIFY(waitScreen(CClassManager::MAIN_LIST, "mainLevelListView"));
        QQuickItem *lock = itemsNamed(lobbyView(), "stageLock").value(0);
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

    // The finished lesson without a rating opens the rating screen over the
    // lesson list, which its close button takes away again.
    void ratingScreen()
    {
        QVERIFY(waitScreen(CClassManager::MAIN_LIST, "mainLevelListView"));
        QVERIFY(QMetaObject::invokeMethod(classMgr(), "GetCourseList", Q_ARG(int, 2), Q_ARG(int, 1),
                                          Q_ARG(int, 1), Q_ARG(int, 101)));
        QVERIFY(waitScreen(CClassManager::MAIN_DETAIL_LIST, "mainDetailListView"));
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
};

int main(int argc, char **argv)
{
    int rc = 0;
    if (ProgramCopy::relaunch(argc, argv, &rc))
        return rc;
    CCorvaleApp app(argc, argv);
    QCoreApplication::setApplicationName("TovrelStudent");
    TestLobbyCourses test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lobbycourses.moc"
