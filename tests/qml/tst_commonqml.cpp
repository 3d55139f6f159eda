/*
 * Drives the stack view, popup and toast of one host page in a shown window, through their
 * properties, invokable functions and signals. The view is created once in initTestCase() and
 * shared by all the tests, which reach the pieces by object name through child(). The stack tests
 * also share the stack's contents: the first leaves a page that the next ones rely on, so they
 * must run in their declared order. The popup and toast tests put back the visibility or interval
 * they changed.
 */
#include "BaseWindow/WindowContext.h"
#include "GrabKeep.h"
#include "TestApp.h"
#include "TovrelQmlResources.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The lobby's shared QML pieces of qml/common (stack view, popup, toast) in a
// real window.
namespace {
// The design is scaled by this factor, so a page 1920 wide in the design must measure 1440 here.
constexpr double kZoom = 0.75;

// Tells whether a picture shows nothing but one colour, judged from every second pixel in both
// directions. The image must not be empty, since pixel (0, 0) is read first.
bool flat(const QImage &image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            if (image.pixel(x, y) != first)
                return false;
        }
    }
    return true;
}
} // namespace

// QtTest runs the slots in the order they are declared here. Moving a stack test changes the depth
// and the init counts that the later ones expect.
class TestCommonQml : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void stackPushesEachNameOnce();
    void stackPopInitsTheUncoveredPage();
    void stackRefusesUnknownAndBroken_data();
    void stackRefusesUnknownAndBroken();
    void stackClears();
    void popupButtons_data();
    void popupButtons();
    void popupLook();
    void toastHidesAfterItsTime();

private:
    // Searches the whole object tree below the root by objectName and gives null when nothing has
    // that name.
    QObject *child(const char *name) const
    {
        return m_view->rootObject()->findChild<QObject *>(QString::fromLatin1(name));
    }
    QObject *push(const QString &name, const QVariantMap &properties = {});
    void click(const char *name);

    QTemporaryDir m_dir;
    QQuickView *m_view = nullptr;
    WindowContext m_context;
};

void TestCommonQml::initTestCase()
{
    initTovrelQmlResources();
    Q_INIT_RESOURCE(tst_commonqml);
    m_view = new QQuickView;
    // The context is set up before setSource(), because the host's bindings are evaluated while it
    // loads.
    m_context.create(m_view, kZoom);
    m_context.publish(m_view, kZoom, 1.0);
    m_view->setSource(QUrl(QStringLiteral("qrc:/tst/CommonHost.qml")));
    QVERIFY2(m_view->status() == QQuickView::Ready, qPrintable(m_view->errors().value(0).toString()));
    m_view->show();
    // Clicks and grabs need a window that is really on screen, so no test starts before it is
    // exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
}

void TestCommonQml::cleanupTestCase()
{
    // The view and its items go first, while the context they were set up with still exists.
    delete m_view;
    m_context.release();
}

// Returns the new page, or null when the stack refuses the name. The arguments and the result
// travel as QVariant because that is the signature a QML function has when called from C++.
QObject *TestCommonQml::push(const QString &name, const QVariantMap &properties)
{
    QVariant page;
    QMetaObject::invokeMethod(child("stack"), "addStack", Q_RETURN_ARG(QVariant, page), Q_ARG(QVariant, name),
                              Q_ARG(QVariant, properties));
    return page.value<QObject *>();
}

// Clicks the middle of the named item as a user would, so the event passes through the window's
// own delivery. A failed check here returns from this helper only; the test goes on and then
// misses the signal it waits for.
void TestCommonQml::click(const char *name)
{
    auto *item = qobject_cast<QQuickItem *>(child(name));
    QVERIFY2(item && item->isVisible(), name);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void TestCommonQml::stackPushesEachNameOnce()
{
    QObject *stack = child("stack");
    QSignalSpy pushed(stack, SIGNAL(pushed(QString, QQuickItem *)));
    QObject *page = push("Counting", { { "label", "first" } });
    QVERIFY(page);
    QCOMPARE(page->property("label").toString(), QStringLiteral("first"));
    QCOMPARE(page->property("inits").toInt(), 1);
    QCOMPARE(page->property("stackView").value<QObject *>(), stack);
    QCOMPARE(stack->property("depth").toInt(), 1);
    QCOMPARE(stack->property("currentName").toString(), QStringLiteral("Counting"));
    auto *item = qobject_cast<QQuickItem *>(page);
    // The page is stretched to the scaled design width: 1920 * 0.75 = 1440.
    QCOMPARE(item->width(), 1920 * kZoom);

    // A name already on the stack is refused: the call gives null, and the first page keeps its
    // label and its init count. The spy stays at one signal for both calls.
    QVERIFY(!push("Counting", { { "label", "second" } }));
    QCOMPARE(stack->property("depth").toInt(), 1);
    QCOMPARE(page->property("label").toString(), QStringLiteral("first"));
    QCOMPARE(page->property("inits").toInt(), 1);
    QCOMPARE(pushed.count(), 1);
}

void TestCommonQml::stackPopInitsTheUncoveredPage()
{
    QObject *stack = child("stack");
    // This is the page that stackPushesEachNameOnce() left behind, with one init so far.
    QObject *counting = stack->property("currentItem").value<QObject *>();
    QVERIFY(counting);
    // A page without init() and without stackView is pushed all the same.
    QObject *plain = push("Plain", { { "label", "top" } });
    QVERIFY(plain);
    QCOMPARE(stack->property("depth").toInt(), 2);
    // Being covered does not run init() again; being uncovered does, which takes the count from 1
    // to 2 after the pop.
    QCOMPARE(counting->property("inits").toInt(), 1);
    QVERIFY(qobject_cast<QQuickItem *>(plain)->z() > qobject_cast<QQuickItem *>(counting)->z());

    QSignalSpy popped(stack, SIGNAL(popped(QString)));
    QMetaObject::invokeMethod(stack, "pop");
    QCOMPARE(popped.count(), 1);
    QCOMPARE(popped.at(0).at(0).toString(), QStringLiteral("Plain"));
    QCOMPARE(stack->property("depth").toInt(), 1);
    QCOMPARE(counting->property("inits").toInt(), 2);
    // The popped name may come again at once.
    QVERIFY(push("Plain"));
    // Leaves the Counting page alone on the stack, which stackClears() needs for its depth of 2.
    QMetaObject::invokeMethod(stack, "pop");
}

void TestCommonQml::stackRefusesUnknownAndBroken_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("not in the map") << "SettingView";
    QTest::newRow("file does not compile") << "Broken";
}

void TestCommonQml::stackRefusesUnknownAndBroken()
{
    QFETCH(QString, name);
    QObject *stack = child("stack");
    const int depth = stack->property("depth").toInt();
    // The warning is expected, and QtTest fails the test if it does not come. It must be announced
    // before the push that causes it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("CommonStackView"));
    QVERIFY(!push(name));
    // Compared with the depth read beforehand, so a refused page must leave no trace on the stack.
    QCOMPARE(stack->property("depth").toInt(), depth);
}

void TestCommonQml::stackClears()
{
    QObject *stack = child("stack");
    QVERIFY(push("Plain"));
    // One page is left from the earlier tests and one has just been pushed; clearing must then
    // report both as popped.
    QCOMPARE(stack->property("depth").toInt(), 2);
    QSignalSpy popped(stack, SIGNAL(popped(QString)));
    QMetaObject::invokeMethod(stack, "clearStack");
    QCOMPARE(stack->property("depth").toInt(), 0);
    QCOMPARE(popped.count(), 2);
    QCOMPARE(stack->property("currentName").toString(), QString());
    QVERIFY(!stack->property("currentItem").value<QObject *>());
    QObject *again = push("Counting");
    QVERIFY(again);
    // A count of 1 shows that a new page was made. The earlier Counting page had been initialised
    // several times by now.
    QCOMPARE(again->property("inits").toInt(), 1);
    QMetaObject::invokeMethod(stack, "clearStack");
}

// The rows use styleBtn 1 for OK, 2 for Cancel, 3 for both and 0 for neither, with styleClose 1
// adding the close button. The signal column holds the text made by SIGNAL(), which is the form
// QSignalSpy takes.
void TestCommonQml::popupButtons_data()
{
    QTest::addColumn<int>("styleBtn");
    QTest::addColumn<int>("styleClose");
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<QStringList>("hidden");
    QTest::newRow("OK alone") << 1 << 0 << QByteArray("popupOk") << QByteArray(SIGNAL(signalClickYes()))
                              << QStringList { "popupCancel", "popupClose" };
    QTest::newRow("Cancel alone") << 2 << 0 << QByteArray("popupCancel")
                                  << QByteArray(SIGNAL(signalClickNo()))
                                  << QStringList { "popupOk", "popupClose" };
    QTest::newRow("OK of two") << 3 << 0 << QByteArray("popupOk") << QByteArray(SIGNAL(signalClickYes()))
                               << QStringList { "popupClose" };
    QTest::newRow("Cancel of two") << 3 << 1 << QByteArray("popupCancel")
                                   << QByteArray(SIGNAL(signalClickNo())) << QStringList {};
    QTest::newRow("close, no buttons")
        << 0 << 1 << QByteArray("popupClose") << QByteArray(SIGNAL(signalClickClose()))
        << QStringList { "popupOk", "popupCancel" };
}

void TestCommonQml::popupButtons()
{
    QFETCH(int, styleBtn);
    QFETCH(int, styleClose);
    QFETCH(QByteArray, button);
    QFETCH(QByteArray, signal);
    QFETCH(QStringList, hidden);
    QObject *popup = child("popup");
    popup->setProperty("style_btn", styleBtn);
    popup->setProperty("style_close", styleClose);
    popup->setProperty("text", QString::fromUtf8("确认退出？"));
    popup->setProperty("visible", true);
    QSignalSpy yes(popup, SIGNAL(signalClickYes()));
    QSignalSpy no(popup, SIGNAL(signalClickNo()));
    QSignalSpy close(popup, SIGNAL(signalClickClose()));
    // This spy watches the same signal as one of the three above. Its count shows that the right
    // signal came, and the sum of the three shows that no other came with it.
    QSignalSpy wanted(popup, signal.constData());
    QTest::qWait(100); // the button images load asynchronously
    for (const QString &name : hidden)
        QVERIFY2(!qobject_cast<QQuickItem *>(child(name.toLatin1()))->isVisible(), qPrintable(name));
    click(button.constData());
    QCOMPARE(wanted.count(), 1);
    QCOMPARE(yes.count() + no.count() + close.count(), 1);
    // The popup leaves hiding to its owner.
    QVERIFY(popup->property("visible").toBool());
    // The popup is shared, so it is hidden again before the next row or test.
    popup->setProperty("visible", false);
}

void TestCommonQml::popupLook()
{
    QObject *popup = child("popup");
    popup->setProperty("style_size", 1);
    popup->setProperty("style_img", 1);
    popup->setProperty("style_btn", 3);
    popup->setProperty("style_close", 1);
    popup->setProperty("text", QString::fromUtf8("设备检测尚未完成，可能会影响上课效果。\n确认退出？"));
    popup->setProperty("visible", true);
    // Gives the pictures time to load and be drawn before the window is grabbed.
    QTest::qWait(300);
    const QImage shot = m_view->grabWindow();
    QVERIFY(shot.save(m_dir.filePath("commonpopup.png")));
    GrabKeep::keep(shot, "commonpopup.png");
    for (const char *name : { "popupPicture", "popupOk", "popupCancel", "popupClose", "popupText" }) {
        auto *part = qobject_cast<QQuickItem *>(child(name));
        // Scene coordinates serve directly as pixel positions in the shot, which holds while the
        // window's device pixel ratio is 1.
        const QRectF rect = part->mapRectToScene(QRectF(0, 0, part->width(), part->height()));
        // The size is checked before the cut-out, since flat() cannot take an empty image.
        QVERIFY2(rect.width() > 10 && rect.height() > 10, name);
        QVERIFY2(!flat(shot.copy(rect.toAlignedRect())), name);
    }
    // Two lines: the text's "\n" breaks the line.
    auto *text = qobject_cast<QQuickItem *>(child("popupText"));
    QVERIFY(text->property("lineCount").toInt() >= 2);
    popup->setProperty("visible", false);
}

void TestCommonQml::toastHidesAfterItsTime()
{
    QObject *toast = child("toast");
    QCOMPARE(toast->property("interval").toInt(), 3000);
    QVERIFY(!toast->property("visible").toBool());
    toast->setProperty("interval", 300);
    QSignalSpy closed(toast, SIGNAL(closed()));
    QElapsedTimer clock;
    clock.start();
    QMetaObject::invokeMethod(toast, "show", Q_ARG(QVariant, QString::fromUtf8("恭喜!检测已完成")));
    QVERIFY(toast->property("visible").toBool());
    QCOMPARE(child("toastText")->property("text").toString(), QString::fromUtf8("恭喜!检测已完成"));
    // Half of the 300 ms pass before the second show(). A restarted timer therefore closes at
    // about 450 ms at the earliest, while one that was not restarted would close at about 300.
    QTest::qWait(150);
    const QImage shot = m_view->grabWindow();
    GrabKeep::keep(shot, "commontoast.png");
    auto *item = qobject_cast<QQuickItem *>(toast);
    QVERIFY(
        !flat(shot.copy(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect())));
    // Shown again: the time starts over.
    QMetaObject::invokeMethod(toast, "show", Q_ARG(QVariant, QVariant()));
    QVERIFY(closed.wait(2000));
    // The limit is 10 ms below the expected 450 to allow for timer tolerance, and still well above
    // the 300 of a single run.
    QVERIFY(clock.elapsed() >= 440);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!toast->property("visible").toBool());
    QCOMPARE(child("toastText")->property("text").toString(), QString::fromUtf8("恭喜!检测已完成"));
    toast->setProperty("interval", 3000);
}

// Written out so that a TestApp is the application object. It is constructed before the test and,
// as a local declared first, destroyed after it.
int main(int argc, char **argv)
{
    TestApp app(argc, argv);
    TestCommonQml test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_commonqml.moc"
