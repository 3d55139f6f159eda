// The QML view: registry, creation, closing in its three outcomes, modal run.
#include "QmlView.h"
#include "VdApplication.h"
#include "VdBaseWindow.h"

#include <QQuickItem>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {
// A view that answers the question asked before closing according to refuse, and counts how often
// it is asked.
class RefusingView : public QmlView
{
public:
    using QmlView::QmlView;
    bool refuse = true;
    // The counter belongs to the test, so it can still be read after the view has deleted itself.
    // It must be set before the first close, since it is used without a null check.
    int *asked = nullptr;
    void beforeCloseWindow(bool &accept) override
    {
        ++*asked;
        accept = !refuse;
    }
};
} // namespace

// Most views here are made with new and delete themselves after an accepted close, so the tests
// hold them in a QPointer and wait for it to become null. One QML file, written once in
// initTestCase(), serves the views that need a window.
class tst_QmlView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void logTag_data();
    void logTag();
    void mainWindowRegistry();
    void createTwiceAndFlags();
    void closeOnlyHides();
    void refusedClose();
    void execEndsWithTheWindow();
    void propertiesAndItems();
    void centreOnParentStaysInside();
    void withoutWindow();

private:
    QUrl m_qml;
    QTemporaryDir m_dir;
};

// The file lies in a folder named qml/login inside the temporary folder. Its root has known
// geometry, a property answer and a named box for the later tests, and sawView tells whether the
// view was visible to QML as ViewObject.
void tst_QmlView::initTestCase()
{
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("qml/login"))));
    QFile file(m_dir.filePath(QStringLiteral("qml/login/main.qml")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("import QtQuick 2.5\nimport BaseWindow 1.0\n"
               "BaseWindow { id: root; x: 200; y: 150; width: 160; height: 90; property int answer: 42\n"
               "  property bool sawView: ViewObject !== null\n"
               "  Rectangle { objectName: 'box'; x: 10; y: 20; width: 30; height: 30; color: 'red' } }");
    // Closing writes out the buffered text, so the QML engine later reads a complete file.
    file.close();
    m_qml = QUrl::fromLocalFile(file.fileName());
}

// The logged name starts at the qml folder when the path has one; otherwise the whole URL is
// shown.
void tst_QmlView::logTag_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("shown");
    QTest::newRow("resource") << QUrl(QStringLiteral("qrc:/qml/login/main.qml")) << "qml/login/main.qml";
    QTest::newRow("no qml folder") << QUrl(QStringLiteral("file:///opt/app/main.qml"))
                                   << "file:///opt/app/main.qml";
}

void tst_QmlView::logTag()
{
    QFETCH(QUrl, url);
    QFETCH(QString, shown);
    // The constructor writes the line, so the expectation has to be in place first. The name is
    // escaped because its dots would otherwise match any character.
    QTest::ignoreMessage(
        QtDebugMsg,
        QRegularExpression(QStringLiteral("^\\[QmlView::QmlView\\] qml =  qml: %1, this: [0-9]+$")
                               .arg(QRegularExpression::escape(shown))));
    QmlView view(url);
}

// Views are registered on construction, without create(), and leave the registry when deleted.
void tst_QmlView::mainWindowRegistry()
{
    QCOMPARE(QmlView::mainWindow(), nullptr);
    auto *first = new QmlView(m_qml);
    auto *second = new QmlView(m_qml);
    QCOMPARE(QmlView::mainWindow(), first);
    auto *third = new QmlView(m_qml);
    delete first;
    // With the first view gone, the one at the lower address is expected, not the older one. Which
    // of the two that is depends on the allocator, hence qMin.
    QCOMPARE(QmlView::mainWindow(), qMin(second, third));
    delete second;
    QCOMPARE(QmlView::mainWindow(), third);
    delete third;
    QCOMPARE(QmlView::mainWindow(), nullptr);
}

void tst_QmlView::createTwiceAndFlags()
{
    QPointer<QmlView> view = new QmlView(m_qml);
    view->setFlags(Qt::WindowStaysOnTopHint);
    // Flags given to setFlags() before create() are kept for the window, but addWindowFlags()
    // needs an existing window: before that it only logs, and the flag is absent later.
    QTest::ignoreMessage(QtDebugMsg, "QmlView::addWindowFlags window is null");
    view->addWindowFlags(Qt::WindowDoesNotAcceptFocus);
    QVERIFY(view->create());
    VdBaseWindow *item = view->baseWindowItem();
    QVERIFY(item);
    // A second create() succeeds and keeps the same window item instead of building another.
    QVERIFY(view->create());
    QCOMPARE(view->baseWindowItem(), item);
    const Qt::WindowFlags flags(int(view->flags()));
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    QVERIFY(!flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY(view->windowProperty("sawView").toBool());
    QSignalSpy closed(view.data(), &QmlView::windowClosed);
    // The address is kept apart because the QPointer turns null once the view is deleted.
    QmlView *const raw = view.data();
    view->close();
    QTRY_COMPARE(closed.count(), 1);
    // The view may be gone by now: compare the pointer without touching it.
    QCOMPARE(*static_cast<QmlView *const *>(closed.at(0).at(0).constData()), raw);
    QTRY_VERIFY(view.isNull());
}

void tst_QmlView::closeOnlyHides()
{
    QPointer<QmlView> view = new QmlView(m_qml);
    // With this off, close() hides the window, keeps the view and its item, and sends no
    // windowClosed.
    view->setDestoryAfterClosing(false);
    QVERIFY(view->create());
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view->baseWindowItem()->window()
                                             ? static_cast<QWindow *>(view->baseWindowItem()->window())
                                             : nullptr));
    QSignalSpy closed(view.data(), &QmlView::windowClosed);
    view->close();
    // The wait gives a deferred deletion time to run, so the checks below would notice one.
    QTest::qWait(100);
    QVERIFY(view);
    QVERIFY(view->baseWindowItem());
    QVERIFY(!view->isVisible());
    QCOMPARE(closed.count(), 0);
    // It can be shown again, and closed again.
    view->show();
    QTRY_VERIFY(view->isVisible());
    // The setting is read at the close, so it can be changed while the window is showing.
    view->setDestoryAfterClosing(true);
    view->close();
    QTRY_VERIFY(view.isNull());
}

// A refused close leaves the view and its window item in place and must not block a later one, so
// the question is asked once per close() call, twice in all.
void tst_QmlView::refusedClose()
{
    int asked = 0;
    QPointer<RefusingView> view = new RefusingView(m_qml);
    view->asked = &asked;
    QVERIFY(view->create());
    view->show();
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[QmlView\\] window close droped\\."));
    view->close();
    QTRY_COMPARE(asked, 1);
    QTest::qWait(50);
    QVERIFY(view->baseWindowItem());
    // The next close runs again; this time it is accepted.
    view->refuse = false;
    view->close();
    QTRY_COMPARE(asked, 2);
    QTRY_VERIFY(view.isNull());
}

void tst_QmlView::execEndsWithTheWindow()
{
    QPointer<QmlView> view = new QmlView(m_qml);
    QVERIFY(view->create());
    QSignalSpy closed(view.data(), &QmlView::windowClosed);
    // The timer is set before exec(), which blocks here until the window closes. With the view as
    // its context it does not fire on a deleted view.
    QTimer::singleShot(100, view.data(), [&] { view->close(); });
    view->exec();
    QCOMPARE(closed.count(), 1);
    QVERIFY(view); // deletion runs in the enclosing loop
    QTRY_VERIFY(view.isNull());
}

void tst_QmlView::propertiesAndItems()
{
    QPointer<QmlView> view = new QmlView(m_qml);
    QVERIFY(view->create());
    view->show();
    QWindow *native = static_cast<QWindow *>(view->baseWindowItem()->window());
    QVERIFY(QTest::qWaitForWindowExposed(native));
    QCOMPARE(view->windowProperty("answer").toInt(), 42);
    view->setWindowProperty("answer", 7);
    QCOMPARE(view->baseWindowItem()->property("answer").toInt(), 7);
    // QML properties of the window item and properties of the view object are kept apart:
    // windowProperty() reaches the first and property() the second, so setting 9 on the view
    // leaves the window's 7.
    QVERIFY(!view->property("answer").isValid());
    view->setProperty("answer", 9);
    QCOMPARE(view->windowProperty("answer").toInt(), 7);
    QVERIFY(!view->windowProperty(nullptr).isValid());
    QQuickItem *box = view->findItem(QStringLiteral("box"));
    QVERIFY(box);
    QCOMPARE(view->findItem(QStringLiteral("none")), nullptr);
    // The position is in screen coordinates: the box's (10, 20) inside the window, mapped to
    // global. It is polled because the window system may still be placing the window.
    QTRY_COMPARE(view->getItemPosition(QStringLiteral("box")), native->mapToGlobal(QPoint(10, 20)));
    view->move(QPoint(300, 250));
    QCOMPARE(view->position(), QPoint(300, 250));
    // The fraction is cut off, not rounded: 310.7 gives 310.
    view->setX(310.7);
    QCOMPARE(view->x(), 310.0);
    QCOMPARE(view->width(), 160.0);
    view->close();
    QTRY_VERIFY(view.isNull());
}

void tst_QmlView::centreOnParentStaysInside()
{
    QPointer<QmlView> parent = new QmlView(m_qml);
    QPointer<QmlView> child = new QmlView(m_qml);
    QVERIFY(parent->create() && child->create());
    parent->move(QPoint(0, 0));
    parent->resize(QSize(100, 60));
    child->resize(QSize(200, 140));
    child->setParentWindow(parent.data());
    child->center(true);
    // Centred over the parent it would start left of and above the screen.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // A child of 200 x 140 centred on a parent of 100 x 60 at the origin would start at (-50,
    // -40), so it is moved inside, 5 pixels from the screen's left and top edges.
    QCOMPARE(child->position(), QPoint(screen.left() + 5, screen.top() + 5));
    parent->move(QPoint(400, 300));
    parent->resize(QSize(300, 200));
    child->center(true);
    // Now there is room: the 300 x 200 parent at (400, 300) puts the child at (450, 330), and the
    // centres match.
    QCOMPARE(child->geometry().center(), parent->geometry().center());
    child->close();
    parent->close();
    QTRY_VERIFY(child.isNull() && parent.isNull());
}

// When the QML file cannot be loaded, create() returns false and the view stays usable: getters
// give zero or empty values, and close() and show() do nothing harmful. The view is on the stack,
// so close() must not delete it.
void tst_QmlView::withoutWindow()
{
    QmlView view(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("missing.qml"))));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^createWindowFromQML: "));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[QmlView\\] window created failed\\. "));
    QVERIFY(!view.create());
    QTest::ignoreMessage(QtDebugMsg, "QmlView::x window has not exposed!");
    QCOMPARE(view.x(), 0.0);
    QCOMPARE(view.geometry(), QRect());
    QCOMPARE(view.winId(), 0u);
    QVERIFY(!view.isVisible());
    view.close();
    view.show();
}

// A main of its own is used because the views run under VdApplication, which has to exist before
// the test object. The GUI part is shut down after the last test while the application is still
// alive, and the result is kept for the exit code.
int main(int argc, char **argv)
{
    VdApplication app(argc, argv);
    tst_QmlView test;
    const int result = QTest::qExec(&test, argc, argv);
    app.uninitVdGui();
    return result;
}
#include "tst_qmlview.moc"
