// The QML engine and object factory of a VdApplication.
#include "QLayerWindow.h"
#include "VdApplication.h"
#include "VdBaseWindow.h"
#include "VdCreator5.h"
#include "VdSkin.h"
#include "VdToolTipManager.h"
#include "vdImageProvider.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

// Checks that the application object sets up one shared QML engine and factory, and that QML text
// can be turned into windows, objects and items through it. The tests write small QML files into a
// temporary folder and pass their URLs to VdCreator5. They use the single VdApplication made in
// main, so engine, context properties and image provider carry over from one test to the next. A
// test that changes the global alpha flag therefore sets it back.
class tst_VdCreator : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void initTwice();
    void creates_data();
    void creates();
    void contextPropertiesWithoutImport();
    void enclosingWindow();
    void layeredTipWindow();
    void flashPlayerType();

private:
    QUrl write(const QString &relative, const QByteArray &qml);
    QTemporaryDir m_dir;
};

// QtTest runs this slot before the others. If a check in it fails, the others are not run, so they
// can rely on the factory being there.
void tst_VdCreator::initTestCase()
{
    QVERIFY(VdCreator5::instance());
    QCOMPARE(VdCreator5::instance(), VdApplication::instance()->vdCreator());
    QCOMPARE(VdCreator5::instance()->version(), QStringLiteral("for qt 5"));
}

QUrl tst_VdCreator::write(const QString &relative, const QByteArray &qml)
{
    const QString path = m_dir.filePath(relative);
    // The relative name may contain folders, such as "app/qml/", and opening a file does not
    // create them.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // The file is closed and its data written out when the local QFile goes out of scope, which is
    // before a caller can pass the URL to the engine.
    file.open(QIODevice::WriteOnly);
    file.write(qml);
    return QUrl::fromLocalFile(path);
}

void tst_VdCreator::initTwice()
{
    VdApplication *app = VdApplication::instance();
    VdCreator5 *creator = app->vdCreator();
    VdSkin *skin = app->vdSkin();
    vdImageProvider *provider = app->imageProvider().data();
    QVERIFY(creator && skin && provider);
    // A second start must keep the existing objects. Replacing them would leave dangling pointers
    // in code that had fetched them earlier, so the addresses are compared.
    app->initVdGui();
    QCOMPARE(app->vdCreator(), creator);
    QCOMPARE(app->vdSkin(), skin);
    QCOMPARE(app->imageProvider().data(), provider);
    QCOMPARE(creator->vdGlobalEngine()->imageProvider(QStringLiteral("tileimage")), provider);
    QCOMPARE(app->quitOnLastWindowClosed(), false);
}

// The same text goes through three factory methods, and the columns tell which of them return
// something. A BaseWindow passes as window, object and item, an Item is no window, a QtObject is
// not an item either, and broken text gives null from all three.
void tst_VdCreator::creates_data()
{
    QTest::addColumn<QByteArray>("qml");
    QTest::addColumn<bool>("window");
    QTest::addColumn<bool>("object");
    QTest::addColumn<bool>("item");
    QTest::newRow("BaseWindow") << QByteArray(
        "import QtQuick 2.5\nimport BaseWindow 1.0\nBaseWindow { width: 100; height: 80 }")
                                << true << true << true;
    QTest::newRow("Item") << QByteArray("import QtQuick 2.5\nItem { width: 10 }") << false << true << true;
    QTest::newRow("QtObject") << QByteArray("import QtQuick 2.5\nQtObject { }") << false << true << false;
    QTest::newRow("syntax error") << QByteArray("import QtQuick 2.5\nItem { width: }") << false << false
                                  << false;
}

void tst_VdCreator::creates()
{
    QFETCH(QByteArray, qml);
    QFETCH(bool, window);
    QFETCH(bool, object);
    QFETCH(bool, item);
    VdCreator5 *creator = VdCreator5::instance();
    // The hash of the text gives each row its own file name, so the engine does not answer from
    // its cache with the component of another row.
    const QUrl url = write(QStringLiteral("app/qml/%1.qml").arg(QString::number(qHash(qml))), qml);
    // The log shows the URL from its last "qml/" onwards, so ".../app/qml/12.qml" appears as
    // "qml/12.qml".
    const QString logged = url.toString().mid(url.toString().lastIndexOf(QLatin1String("qml/")));

    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("createWindowFromQML, qml= ") + logged));
    // This message appears when the text compiles, even if the result then turns out not to be a
    // window. An Item row therefore expects this line and the warning.
    if (object)
        QTest::ignoreMessage(QtDebugMsg, "createWindowFromQML component.isReady()");
    if (window)
        QTest::ignoreMessage(QtDebugMsg, "createWindowFromQML success!");
    else
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^createWindowFromQML: "));
    QScopedPointer<VdBaseWindow> w(
        creator->createWindowFromQML(url, creator->vdGlobalEngine()->rootContext(), nullptr));
    QCOMPARE(bool(w), window);
    if (w) {
        QVERIFY(w->window());
        QCOMPARE(w->getWidth(), 100);
    }

    if (!object)
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^createObjectFromQml: "));
    QScopedPointer<QObject> o(creator->createObjectFromQml(url));
    QCOMPARE(bool(o), object);

    if (!object)
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^createObjectFromQmlWidthContext: "));
    // The context has no parent object, so the caller owns it. It is still linked to the root
    // context, through which QML code finds the global names.
    QScopedPointer<QQmlContext> context(creator->createContext());
    QVERIFY(!context->parent());
    QCOMPARE(context->parentContext(), creator->vdGlobalEngine()->rootContext());
    // Declared after the context, so the item is destroyed first and does not outlive the context
    // it was created in.
    QScopedPointer<QQuickItem> i(creator->createObjectFromQmlWidthContext(url, context.data()));
    QCOMPARE(bool(i), item);
    if (w)
        w->destroyLater();
}

void tst_VdCreator::contextPropertiesWithoutImport()
{
    // The text imports nothing but QtQuick, so the names VdApi, ToolTipManager and VdApplication
    // can come only from the root context.
    const QUrl url = write(QStringLiteral("props.qml"),
                           "import QtQuick 2.5\n"
                           "Item { property bool api: typeof VdApi.mapToGlobal === 'function'\n"
                           "  property bool tips: typeof ToolTipManager.addToolTip === 'function'\n"
                           "  property var alpha: VdApplication.supportAlpha\n"
                           "  property string tile: VdApi.makeMaskImageRequestURL('s', 'm') }");
    QScopedPointer<QObject> o(VdCreator5::instance()->createObjectFromQml(url));
    QVERIFY(o);
    QVERIFY(o->property("api").toBool());
    QVERIFY(o->property("tips").toBool());
    QCOMPARE(o->property("alpha").toBool(), VdApplication::isSupportAlphaChannel());
    QCOMPARE(o->property("tile").toString(), QStringLiteral("image://tileimage/&mask:m&s"));
}

void tst_VdCreator::enclosingWindow()
{
    QCOMPARE(VdCreator5::getBaseWindowFromItem(nullptr), nullptr);
    // The children are declared after their parents and are therefore destroyed first, which suits
    // objects on the stack.
    VdBaseWindow window;
    QQuickItem child(&window);
    QQuickItem grandChild(&child);
    QQuickItem loose;
    QCOMPARE(VdCreator5::getBaseWindowFromItem(&loose), nullptr);
    // The walk starts at the parent: a direct BaseWindow parent counts.
    QCOMPARE(VdCreator5::getBaseWindowFromItem(&child), &window);
    QCOMPARE(VdCreator5::getBaseWindowFromItem(&grandChild), &window);
    // The window is not its own enclosing window: the search begins at its parent, and it has
    // none.
    QCOMPARE(VdCreator5::getBaseWindowFromItem(&window), nullptr);
}

void tst_VdCreator::layeredTipWindow()
{
    // Without per-pixel alpha the library's tip window is a layered window.
    const bool saved = VdApplication::isSupportAlphaChannel();
    // The flag has to be off before the tip is added, so that the manager comes up with a layered
    // window.
    VdApplication::setIsSupportAlphaChannel(false);
    auto *manager = qvariant_cast<VdToolTipManager *>(
        VdCreator5::instance()->vdGlobalEngine()->rootContext()->contextProperty(
            QStringLiteral("ToolTipManager")));
    QVERIFY(manager);
    QQuickWindow window;
    window.setFlags(Qt::FramelessWindowHint);
    window.setGeometry(100, 100, 300, 200);
    QQuickItem attached(window.contentItem());
    attached.setPosition(QPointF(20, 30));
    attached.setSize(QSizeF(50, 20));
    QQuickItem tip(window.contentItem());
    tip.setSize(QSizeF(80, 24));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    manager->addToolTip(&attached, &tip, QPoint(2, 3), QStringLiteral("Item"), 0);
    auto *layered = qobject_cast<QLayerWindow *>(manager->tipWindow());
    QVERIFY(layered);
    QCOMPARE(int(layered->flags()), 0x4080D);
    // The hover event is sent straight to the item, so the test does not depend on where the real
    // mouse pointer is.
    QHoverEvent enter(QEvent::HoverEnter, QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(&attached, &enter);
    QTRY_VERIFY(layered->isVisible());
    // The tip sits below the lower left corner of the item, moved by the given offset: x is 20 + 2
    // = 22 and y is 30 + 20 + 3 = 53.
    QCOMPARE(layered->geometry(), QRect(window.mapToGlobal(QPoint(22, 53)), QSize(80, 24)));
    // Showing the tip moves its item out of the original window into the scene of the layered
    // window.
    QCOMPARE(tip.window(), layered->quickWindow());
    QTRY_COMPARE(layered->lastImage().size(), QSize(80, 24));
    VdApplication::setIsSupportAlphaChannel(saved);
}

void tst_VdCreator::flashPlayerType()
{
    // Registered by the application object; on Linux it reports the missing
    // control once and stays invisible.
    QFile movie(m_dir.filePath(QStringLiteral("clip.swf")));
    QVERIFY(movie.open(QIODevice::WriteOnly));
    // Three letters do not make a playable movie, but the test just needs a file that exists.
    movie.write("FWS");
    movie.close();
    const QUrl url = write(QStringLiteral("flash.qml"),
                           "import QtQuick 2.5\nimport VdComponent 1.0\n"
                           "VdFlashPlayer { property int lost: 0; width: 40; height: 30\n"
                           "  onFlashPluginLost: lost += 1 }");
    QScopedPointer<QObject> player(VdCreator5::instance()->createObjectFromQml(url));
    QVERIFY(player);
    player->setProperty("source", QUrl::fromLocalFile(movie.fileName()).toString());
    // The type is known here only through QML, so the method is called by its name.
    QMetaObject::invokeMethod(player.data(), "play");
    // Compared without waiting, so the signal has to be emitted during play() itself and not later
    // from the event loop.
    QCOMPARE(player->property("lost").toInt(), 1);
    QCOMPARE(player->property("visible").toBool(), false);
    // The source was set as a file URL and reads back as a plain local path.
    QCOMPARE(player->property("source").toString(), movie.fileName());
}

int main(int argc, char **argv)
{
    // The tests need a VdApplication as the application object, which the standard QtTest main
    // macro would not create.
    VdApplication app(argc, argv);
    tst_VdCreator test;
    const int result = QTest::qExec(&test, argc, argv);
    app.uninitVdGui();
    return result;
}
#include "tst_vdcreator.moc"
