// The layered off-screen window on Mesa under Xvfb. Frames are read back from
// the window itself (the X server's copy of its pixels).
#include "GrabKeep.h"
#include "QLayerWindow.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QtTest>

namespace {
// Counts the frames that reach the window (each frame posts one update request).
class FrameCounter : public QObject
{
public:
    int frames = 0;
    // Returning false lets the event go on to the window, so counting does not hold back the
    // frame.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            ++frames;
        return false;
    }
};

// The list is global because a Qt message handler is a plain function and cannot carry an object.
QStringList gWarnings;
void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type >= QtWarningMsg)
        gWarnings << text;
}
} // namespace

// Each test works on a fresh engine, scene and window, made by init() and taken down by cleanup().
// Scene changes are made through the root item's properties, and results are read from the screen,
// from lastImage() or from the count of update requests.
class tst_QLayerWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void rendersTheScene();
    void burstGivesOneFrame();
    void staleFrameAfterResize();
    void nothingPaintedAfterInvalidation();
    void keyPressReachesHiddenScene();
    void inputMethodFollowsFocus();
    void closedWindowFreesItsRendering();

private:
    // Each call takes a new snapshot, so it can be polled inside QTRY_COMPARE until a colour
    // arrives. Pixel positions are relative to the window.
    QImage grab() const { return QGuiApplication::primaryScreen()->grabWindow(m_window->winId()).toImage(); }
    bool waitIdle(FrameCounter &counter);
    bool activate();

    QQmlEngine *m_engine = nullptr;
    // The test owns the root item; attaching it to the window does not hand it over.
    QQuickItem *m_root = nullptr;
    QLayerWindow *m_window = nullptr;
};

// A skip in initTestCase() skips the whole class, so the tests do not fail on machines without
// OpenGL.
void tst_QLayerWindow::initTestCase()
{
    QOpenGLContext context;
    if (!context.create())
        QSKIP("no OpenGL context can be made here");
}

// Leaves a shown window with its first 200 x 100 frame already rendered. The native window is
// created before the item is attached, and the size is set before showing.
void tst_QLayerWindow::init()
{
    m_engine = new QQmlEngine;
    QQmlComponent component(m_engine);
    // The red box fills the scene and takes its colour through the alias fill. The two other items
    // are focus targets: field is a text input and other is a plain focus scope.
    component.setData("import QtQuick 2.5\n"
                      "Item { id: root\n"
                      "  property alias fill: box.color\n"
                      "  property Item input: field\n"
                      "  property Item plain: other\n"
                      "  Rectangle { id: box; anchors.fill: parent; color: '#ff0000' }\n"
                      "  TextInput { id: field; width: 100; height: 20; focus: true }\n"
                      "  FocusScope { id: other; y: 40; width: 10; height: 10 }\n"
                      "}",
                      QUrl());
    m_root = qobject_cast<QQuickItem *>(component.create());
    QVERIFY2(m_root, qPrintable(component.errorString()));
    m_window = new QLayerWindow;
    m_window->setFlags(Qt::Window | Qt::FramelessWindowHint);
    m_window->create();
    QVERIFY(m_window->attachItem(m_root));
    m_window->setGeometry(100, 100, 200, 100);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QTRY_COMPARE(m_window->lastImage().size(), QSize(200, 100));
}

// The window goes before the item it shows, and the engine goes last, after the item it created. A
// test that has deleted the window itself leaves a null pointer, which delete accepts.
void tst_QLayerWindow::cleanup()
{
    delete m_window;
    m_window = nullptr;
    delete m_root;
    delete m_engine;
}

// Returns true after the first 60 ms without a frame and gives up after 50 rounds, about 3
// seconds. Tests that count frames call it first, then set the counter to zero.
bool tst_QLayerWindow::waitIdle(FrameCounter &counter)
{
    // Nothing more arrives for a while: the frames of the set-up are done.
    for (int i = 0; i < 50; ++i) {
        const int before = counter.frames;
        QTest::qWait(60);
        if (counter.frames == before)
            return true;
    }
    return false;
}

// Without a window manager any client on the display may take the X focus
// (other test programs run beside this one): ask again until it holds.
bool tst_QLayerWindow::activate()
{
    // Twenty tries of up to 500 ms each allow about 10 seconds in all.
    for (int attempt = 0; attempt < 20; ++attempt) {
        m_window->requestActivate();
        if (QTest::qWaitForWindowActive(m_window, 500))
            return true;
    }
    return false;
}

void tst_QLayerWindow::rendersTheScene()
{
    // The point (150, 50) lies right of the text input and the focus scope, so only the box
    // colours it.
    QTRY_COMPARE(grab().pixel(150, 50), qRgb(255, 0, 0));
    m_root->setProperty("fill", QColor(0, 0, 255));
    QTRY_COMPARE(grab().pixel(150, 50), qRgb(0, 0, 255));
    QCOMPARE(m_window->quickWindow()->property("isOffScreenWindow").toBool(), true);
    QCOMPARE(m_window->contentItem(), m_window->quickWindow()->contentItem());
    if (!GrabKeep::folder().isEmpty())
        GrabKeep::keep(grab(), QStringLiteral("layerwindow.png"));
}

void tst_QLayerWindow::burstGivesOneFrame()
{
    FrameCounter counter;
    m_window->installEventFilter(&counter);
    QVERIFY(waitIdle(counter));
    counter.frames = 0;
    QElapsedTimer clock;
    clock.start();
    // The loop never returns to the event loop, so the ten changes wait together for one frame.
    // The last one, i = 9, sets green 255 and red 180, the colour expected below.
    for (int i = 0; i < 10; ++i)
        m_root->setProperty("fill", QColor(i * 20, 255, 0));
    QVERIFY(clock.elapsed() < 5);
    // The wait gives a surplus second frame time to arrive before the count is checked.
    QTest::qWait(200);
    QCOMPARE(counter.frames, 1);
    QTRY_COMPARE(grab().pixel(150, 50), qRgb(180, 255, 0));
}

// The window, the root item and the hidden window take the new size at once, while the last image
// is still 200 wide until another frame is rendered.
void tst_QLayerWindow::staleFrameAfterResize()
{
    m_window->setGeometry(100, 100, 300, 100);
    QTRY_COMPARE(m_window->size(), QSize(300, 100));
    QCOMPARE(m_root->width(), 300.0);
    QCOMPARE(m_window->quickWindow()->size(), QSize(300, 100));
    // The frame of the old size is refused.
    QCOMPARE(m_window->lastImage().size(), QSize(200, 100));
    // Each ignoreMessage() is also a demand: the test fails if the message does not come. They
    // must be set before renderNow(), which logs them.
    QTest::ignoreMessage(QtDebugMsg, "QLayerWindow::renderNow() incorrect image size 200 100");
    QTest::ignoreMessage(QtDebugMsg, "mem:");
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^[0-9 ]+$"));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^[0-9 ]+$"));
    m_window->renderNow();
    // The next frame has the new size.
    QTRY_COMPARE(m_window->lastImage().size(), QSize(300, 100));
    // Column 250 lies beyond the old width of 200, so red there shows that the wider frame reached
    // the screen.
    QTRY_COMPARE(grab().pixel(250, 50), qRgb(255, 0, 0));
}

void tst_QLayerWindow::nothingPaintedAfterInvalidation()
{
    QTRY_COMPARE(grab().pixel(150, 50), qRgb(255, 0, 0));
    FrameCounter counter;
    m_window->installEventFilter(&counter);
    // Frames from the set-up must be over before the invalidation, or they would be counted as
    // frames painted after it.
    QVERIFY(waitIdle(counter));
    counter.frames = 0;
    m_window->invalidateLayerWindow();
    m_root->setProperty("fill", QColor(0, 255, 0));
    QTest::qWait(200);
    // The colour change to green asks for no frame, and the screen keeps the red one.
    QCOMPARE(counter.frames, 0);
    QCOMPARE(grab().pixel(150, 50), qRgb(255, 0, 0));
    // Hiding and showing again does not bring the rendering back.
    m_window->hide();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QTest::qWait(200);
    QCOMPARE(m_window->lastImage().pixel(150, 50), qRgb(255, 0, 0));
}

void tst_QLayerWindow::keyPressReachesHiddenScene()
{
    QQuickItem *input = m_root->property("input").value<QQuickItem *>();
    bool typed = false;
    for (int attempt = 0; attempt < 10 && !typed; ++attempt) {
        // The text is cleared on each try, so letters from a try that lost the focus halfway do
        // not add up with the next.
        input->setProperty("text", QString());
        QVERIFY(activate());
        input->forceActiveFocus();
        QTRY_VERIFY(input->hasActiveFocus());
        QCOMPARE(QGuiApplication::focusObject(), input);
        // The keys are sent to the visible window, yet the text must appear in an item of the
        // hidden scene.
        for (char c : { 'a', 'b', 'c' })
            QTest::keyClick(m_window, c);
        // The keys count only if the window kept the focus meanwhile.
        typed = m_window->isActive() && input->property("text").toString() == QLatin1String("abc");
    }
    QCOMPARE(input->property("text").toString(), QStringLiteral("abc"));
}

void tst_QLayerWindow::inputMethodFollowsFocus()
{
    QQuickItem *input = m_root->property("input").value<QQuickItem *>();
    QQuickItem *plain = m_root->property("plain").value<QQuickItem *>();
    // Gives 1 or 0 for the item's answer, or -1 when the focus has moved elsewhere and the answer
    // would not count.
    const auto imEnabledOn = [](QQuickItem *item) {
        if (QGuiApplication::focusObject() != item)
            return -1;
        QInputMethodQueryEvent query(Qt::ImEnabled);
        QCoreApplication::sendEvent(item, &query);
        return query.value(Qt::ImEnabled).toBool() ? 1 : 0;
    };
    int onInput = -1;
    int onPlain = -1;
    for (int attempt = 0; attempt < 10; ++attempt) {
        QVERIFY(activate());
        input->forceActiveFocus();
        QTRY_COMPARE(QGuiApplication::focusObject(), input);
        onInput = imEnabledOn(input);
        plain->forceActiveFocus();
        QTRY_COMPARE(QGuiApplication::focusObject(), plain);
        onPlain = imEnabledOn(plain);
        // Both answers must come from one round in which the window stayed active; otherwise the
        // round is repeated.
        if (m_window->isActive() && onInput >= 0 && onPlain >= 0)
            break;
    }
    // A text input takes the input method, a plain item does not.
    QCOMPARE(onInput, 1);
    QCOMPARE(onPlain, 0);
}

void tst_QLayerWindow::closedWindowFreesItsRendering()
{
    QPointer<QQuickWindow> hidden = m_window->quickWindow();
    QVERIFY(hidden);
    m_window->invalidateLayerWindow();
    m_window->close();
    // Clearing the list and installing the handler right before the delete limits the check to
    // warnings from the destruction itself.
    gWarnings.clear();
    QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    delete m_window;
    // The usual handler is back before the checks, so their output goes to the test log again, and
    // the pointer is cleared first so that a failing check does not make cleanup() delete the
    // window twice.
    qInstallMessageHandler(previous);
    m_window = nullptr;
    QCOMPARE(gWarnings, QStringList());
    QVERIFY(hidden.isNull());
    // The root item is not owned: it survives, without a window.
    QVERIFY(!m_root->window());
}

QTEST_MAIN(tst_QLayerWindow)
#include "tst_qlayerwindow.moc"
