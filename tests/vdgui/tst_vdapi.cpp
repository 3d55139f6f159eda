// The utility object and the font record.
#include "FontInfo.h"
#include "VdApi.h"

#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

// Checks the static helpers of VdApi and the setters and signals of FontInfo against fixed
// expected values. The plain conversions are table driven: a slot ending in _data fills rows, and
// QtTest then runs the slot of the same name once per row. The later tests need live surroundings,
// such as temporary files, a shown window, a QML engine or a second X connection that plays
// another program. The message handler and the DISPLAY variable belong to the whole process, so
// the tests that change them put them back for whatever runs next.
class tst_VdApi : public QObject
{
    Q_OBJECT
private slots:
    void keyNameToUint_data();
    void keyNameToUint();
    void uintToKeyName_data();
    void uintToKeyName();
    void keyUintsToSequence_data();
    void keyUintsToSequence();
    void keySequenceToUints_data();
    void keySequenceToUints();
    void hotkeyCounting_data();
    void hotkeyCounting();
    void fontDefaults();
    void setColor_data();
    void setColor();
    void boldAndWeight();
    void availableImagePath();
    void nativePath_data();
    void nativePath();
    void maskUrl();
    void loadImage();
    void memoryReport();
    void mapping();
    void disableInputMethod();
    void hotkeyTrial();
    void capsLock();
};

// Names are matched with exact case, and 0 is the answer for a name that is not known. Letters and
// digits give their ASCII codes, so "A" is 65 and "5" is 53. Function keys follow 111 + n, so F1
// is 112 and F24 is 135.
void tst_VdApi::keyNameToUint_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<uint>("code");
    QTest::newRow("Ctrl") << "Ctrl" << 17u;
    QTest::newRow("ctrl") << "ctrl" << 0u;
    QTest::newRow("A") << "A" << 65u;
    QTest::newRow("a") << "a" << 0u;
    QTest::newRow("5") << "5" << 53u;
    QTest::newRow("F1") << "F1" << 112u;
    QTest::newRow("F12") << "F12" << 123u;
    QTest::newRow("F24") << "F24" << 135u;
    // The rule 111 + n would give 136 here, but the range ends at F24, so the name is unknown.
    QTest::newRow("F25") << "F25" << 0u;
    // A leading zero is refused, although the digits read as the number 1. Accepting it would give
    // two names for code 112.
    QTest::newRow("F01") << "F01" << 0u;
    QTest::newRow("Numpad_4") << "Numpad_4" << 100u;
    QTest::newRow("Win") << "Win" << 91u;
    QTest::newRow("Print") << "Print" << 44u;
    QTest::newRow("Select") << "Select" << 41u;
    QTest::newRow("Slash") << "Slash" << 111u;
    QTest::newRow("AsciiTilde") << "AsciiTilde" << 192u;
    QTest::newRow("BracketRight") << "BracketRight" << 221u;
    QTest::newRow("empty") << "" << 0u;
}

void tst_VdApi::keyNameToUint()
{
    QFETCH(QString, name);
    QFETCH(uint, code);
    QCOMPARE(VdApi::keyNameToUint(name), code);
}

// An empty name means that the code has no name. Such codes also lie between named ones, so the
// mapping cannot be replaced by a plain range check.
void tst_VdApi::uintToKeyName_data()
{
    QTest::addColumn<uint>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("7") << 7u << "";
    QTest::newRow("92") << 92u << "";
    QTest::newRow("108") << 108u << "";
    QTest::newRow("189") << 189u << "";
    QTest::newRow("222") << 222u << "";
    QTest::newRow("123") << 123u << "F12";
    QTest::newRow("135") << 135u << "F24";
    QTest::newRow("100") << 100u << "Numpad_4";
    QTest::newRow("53") << 53u << "5";
    QTest::newRow("65") << 65u << "A";
    QTest::newRow("16") << 16u << "Shift";
    QTest::newRow("145") << 145u << "ScrollLock";
}

// Codes without a name skip the way back, because an empty name converts to 0 and not to the code
// under test.
void tst_VdApi::uintToKeyName()
{
    QFETCH(uint, code);
    QFETCH(QString, name);
    QCOMPARE(VdApi::uintToKeyName(code), name);
    // Every name maps back to its code.
    if (!name.isEmpty())
        QCOMPARE(VdApi::keyNameToUint(name), code);
}

// The funKey value packs two modifier codes into its 16-bit halves. The high half is written
// first, then the low half, then the normal key, joined by plus signs.
void tst_VdApi::keyUintsToSequence_data()
{
    QTest::addColumn<uint>("funKey");
    QTest::addColumn<uint>("normalKey");
    QTest::addColumn<QString>("sequence");
    // The high half is 17 (Ctrl) and the low half is 16 (Shift), so with 65 (A) the text is
    // "Ctrl+Shift+A".
    QTest::newRow("Ctrl+Shift+A") << ((17u << 16) | 16u) << 65u << "Ctrl+Shift+A";
    QTest::newRow("nothing") << 0u << 0u << "";
    // The high half is 0 and is left out together with its separator, so the text does not start
    // with a plus sign.
    QTest::newRow("low half only") << 18u << 116u << "Alt+F5";
    QTest::newRow("key only") << 0u << 65u << "A";
    // Code 7 is not zero, so the plus sign after Ctrl is written, but the code has no name and
    // nothing follows it.
    QTest::newRow("code without name") << (17u << 16) << 7u << "Ctrl+";
}

void tst_VdApi::keyUintsToSequence()
{
    QFETCH(uint, funKey);
    QFETCH(uint, normalKey);
    QFETCH(QString, sequence);
    QCOMPARE(VdApi::keyUintsToSequence(funKey, normalKey), sequence);
}

// Modifier codes go to the front of the vector in a fixed order and not in the order of the text:
// "Shift+Ctrl+F5" stores 17 for Ctrl before 16 for Shift.
void tst_VdApi::keySequenceToUints_data()
{
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<QVector<uint>>("funcKeys");
    QTest::addColumn<uint>("normalKey");
    QTest::addColumn<bool>("tooMany");
    // Elements not written keep 99; a normal key not written keeps 1.
    QTest::newRow("Shift+Ctrl+F5") << "Shift+Ctrl+F5" << QVector<uint> { 17, 16, 99, 99 } << 116u << false;
    // Two normal keys are an error: a message is logged and the normal key keeps its old value.
    // Ctrl is stored all the same, so a caller cannot take the vector as untouched after an error.
    QTest::newRow("Ctrl+A+B") << "Ctrl+A+B" << QVector<uint> { 17, 99, 99, 99 } << 1u << true;
    QTest::newRow("empty") << "" << QVector<uint> { 99, 99, 99, 99 } << 1u << false;
    // Empty parts between, before and after the plus signs are skipped, which leaves Alt (18), Win
    // (91) and Z (90).
    QTest::newRow("empty parts") << "++Alt++Win+Z+" << QVector<uint> { 18, 91, 99, 99 } << 90u << false;
    QTest::newRow("modifiers only") << "Ctrl+Alt" << QVector<uint> { 17, 18, 99, 99 } << 1u << false;
}

void tst_VdApi::keySequenceToUints()
{
    QFETCH(QString, sequence);
    QFETCH(QVector<uint>, funcKeys);
    QFETCH(uint, normalKey);
    QFETCH(bool, tooMany);
    // The caller supplies a vector that already has four elements. The filler 99 is none of the
    // codes expected here, so it shows which elements were not written.
    std::vector<UINT> keys(4, 99);
    UINT key = 1;
    // The expected message has to be announced before the call. QtTest also fails the test if an
    // announced message never arrives.
    if (tooMany)
        QTest::ignoreMessage(QtDebugMsg, "normal key num error!");
    VdApi::keySequenceToUints(sequence, keys, key);
    QCOMPARE(QVector<uint>(keys.begin(), keys.end()), funcKeys);
    QCOMPARE(key, normalKey);
}

// The limit is inclusive: "Ctrl+Alt+A" holds three keys, which is too many for a limit of 2 but
// not for 3. A single key such as F5 is not a combination.
void tst_VdApi::hotkeyCounting_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("maxNum");
    QTest::addColumn<bool>("tooMany");
    QTest::addColumn<bool>("combination");
    QTest::newRow("Ctrl+Alt+A, 2") << "Ctrl+Alt+A" << 2 << true << true;
    QTest::newRow("Ctrl+Alt+A, 3") << "Ctrl+Alt+A" << 3 << false << true;
    QTest::newRow("F5, 1") << "F5" << 1 << false << false;
}

void tst_VdApi::hotkeyCounting()
{
    QFETCH(QString, keys);
    QFETCH(int, maxNum);
    QFETCH(bool, tooMany);
    QFETCH(bool, combination);
    QCOMPARE(VdApi::isTooManyHotkeys(keys, maxNum), tooMany);
    QCOMPARE(VdApi::isKeyCombination(keys), combination);
}

void tst_VdApi::fontDefaults()
{
    FontInfo plain;
    QCOMPARE(plain.family(), QStringLiteral("宋体"));
    QCOMPARE(plain.color(), QStringLiteral("#aeaeae"));
    QCOMPARE(plain.pointSize(), 9);
    QCOMPARE(plain.pixelSize(), 12.0);
    QCOMPARE(plain.weight(), 50);
    QCOMPARE(plain.alpha(), 1.0);

    // VdFont returns a new object without a parent, so the caller has to delete it. The scoped
    // pointer does that here, also when a check fails and leaves the function early.
    QScopedPointer<FontInfo> bold(
        VdApi::VdFont(QStringLiteral("Microsoft YaHei"), QStringLiteral("#80112233"), 20, true));
    QVERIFY(!bold->parent());
    QVERIFY(bold->bold());
    // Asking for bold through VdFont leaves the weight at 50. Calling setBold(true) on an existing
    // object raises it to 75, as boldAndWeight shows, so the two ways are not interchangeable.
    QCOMPARE(bold->weight(), 50);
    // The colour keeps its alpha digits here, while setColor splits them off into the alpha
    // property.
    QCOMPARE(bold->color(), QStringLiteral("#80112233"));
    QCOMPARE(bold->pixelSize(), 20.0);
    QScopedPointer<FontInfo> fallback(VdApi::VdFont());
    QCOMPARE(fallback->family(), QStringLiteral("宋体"));
    QCOMPARE(fallback->pixelSize(), 12.0);

    // Signal index = property row - 1: the notify signals follow the table.
    const QMetaObject *mo = plain.metaObject();
    // Both indexes count the inherited members too, so the offsets are subtracted to compare
    // positions within FontInfo. The first property must notify through the first signal, the
    // second through the second, and so on. A signal inserted out of step with the properties
    // breaks this for the rows after it.
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i)
        QCOMPARE(mo->property(i).notifySignalIndex() - mo->methodOffset(), i - mo->propertyOffset());
}

void tst_VdApi::setColor_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("color");
    QTest::addColumn<double>("alpha");
    QTest::addColumn<QStringList>("order");
    // The leading 80 is hexadecimal for 128, so alpha becomes 128 / 255, about 0.502, and the
    // colour becomes "#FF0000". The second value has no alpha digits: it replaces the colour,
    // leaves alpha alone and emits a single signal.
    QTest::newRow("#AARRGGBB then #RRGGBB")
        << "#80FF0000"
        << "#00FF00"
        << "#00FF00" << 128 / 255.0 << QStringList { "alphaChanged", "colorChanged", "colorChanged" };
    // A colour name changes nothing and emits nothing, so the list holds just the two signals of
    // the first call.
    QTest::newRow("name ignored") << "#80FF0000"
                                  << "red"
                                  << "#FF0000" << 128 / 255.0
                                  << QStringList { "alphaChanged", "colorChanged" };
    // The short form is stored as written and is not expanded to six digits. Alpha stays at its
    // default of 1.
    QTest::newRow("empty ignored") << ""
                                   << "#abc"
                                   << "#abc" << 1.0 << QStringList { "colorChanged" };
    // The digits "zz" are not hexadecimal and count as 0, so the colour turns fully transparent.
    // The remaining six digits are still used.
    QTest::newRow("bad hex alpha") << "#zz00FF00"
                                   << ""
                                   << "#00FF00" << 0.0 << QStringList { "alphaChanged", "colorChanged" };
}

void tst_VdApi::setColor()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, color);
    QFETCH(double, alpha);
    QFETCH(QStringList, order);
    FontInfo info;
    // Both lambdas append to one list, which records the order between the two signals. Two
    // separate signal spies would give just the counts.
    QStringList seen;
    connect(&info, &FontInfo::alphaChanged, this, [&] { seen << "alphaChanged"; });
    connect(&info, &FontInfo::colorChanged, this, [&] { seen << "colorChanged"; });
    info.setColor(first);
    info.setColor(second);
    QCOMPARE(info.color(), color);
    // Alpha comes from a division, so it is compared within a small tolerance.
    QVERIFY(qAbs(info.alpha() - alpha) < 1e-9);
    QCOMPARE(seen, order);
}

void tst_VdApi::boldAndWeight()
{
    FontInfo info;
    QStringList seen;
    connect(&info, &FontInfo::boldChanged, this, [&] { seen << "bold"; });
    connect(&info, &FontInfo::weightChanged, this, [&] { seen << "weight"; });
    // Turning bold on raises the weight from 50 to 75 and emits boldChanged before weightChanged.
    info.setBold(true);
    QCOMPARE(info.weight(), 75);
    QCOMPARE(seen, (QStringList { "bold", "weight" }));
    // While bold is on, a new weight is ignored and 75 stays.
    info.setWeight(63);
    QCOMPARE(info.weight(), 75);
    seen.clear();
    // Turning bold off does not bring the old weight back: 75 remains until setWeight is called
    // again, and weightChanged is not emitted.
    info.setBold(false);
    QCOMPARE(info.weight(), 75);
    QCOMPARE(seen, QStringList { "bold" });
    info.setWeight(63);
    QCOMPARE(info.weight(), 63);
    // Setters emit also when nothing changes.
    seen.clear();
    info.setWeight(63);
    QCOMPARE(seen, QStringList { "weight" });
}

void tst_VdApi::availableImagePath()
{
    QTemporaryDir dir;
    // The fallback works on the folder that follows "resp": for a missing image, that folder name
    // is replaced by "default".
    const QString base = dir.path() + QStringLiteral("/resp/");
    QVERIFY(QDir().mkpath(base + QStringLiteral("blue/img")));
    QFile existing(base + QStringLiteral("blue/img/here.png"));
    // Opening for writing creates an empty file. That is enough, because the lookup depends on the
    // file's existence and not on its content.
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    QCOMPARE(VdApi::getAvailableImagePath(existing.fileName()), existing.fileName());
    // The default path is returned although no such file exists here. A caller must still be ready
    // for a load that fails.
    QCOMPARE(VdApi::getAvailableImagePath(base + QStringLiteral("blue/img/a.png")),
             base + QStringLiteral("default/img/a.png"));
    // A missing path that already points into the default folder has nothing left to fall back to,
    // so the result is empty.
    QCOMPARE(VdApi::getAvailableImagePath(base + QStringLiteral("default/img/a.png")), QString());
    QCOMPARE(
        VdApi::qmlResourcePathToGuiPath(QStringLiteral("file://") + base + QStringLiteral("blue/img/a.png")),
        base + QStringLiteral("default/img/a.png"));
}

void tst_VdApi::nativePath_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("path");
    QTest::newRow("resource") << "qrc:/skin/a.png"
                              << ":/skin/a.png";
    QTest::newRow("file") << "file:///home/u/a.png"
                          << "/home/u/a.png";
    QTest::newRow("skin resource") << "image://tileimage/qrc:/a.png"
                                   << ":/a.png";
    QTest::newRow("skin file") << "image://tileimage/file:///tmp/a.png"
                               << "/tmp/a.png";
    QTest::newRow("plain") << "skin/a.png"
                           << "skin/a.png";
    // The prefix is compared with exact case, so this text passes through unchanged.
    QTest::newRow("upper-case prefix") << "Image://tileimage/a.png"
                                       << "Image://tileimage/a.png";
}

void tst_VdApi::nativePath()
{
    QFETCH(QString, url);
    QFETCH(QString, path);
    QCOMPARE(VdApi::qmlResToNativePath(url), path);
}

void tst_VdApi::maskUrl()
{
    // The mask is the second argument but comes first in the URL, ahead of the source image.
    QCOMPARE(VdApi::makeMaskImageRequestURL(QStringLiteral("qrc:/a.png"), QStringLiteral("qrc:/m.png")),
             QStringLiteral("image://tileimage/&mask:qrc:/m.png&qrc:/a.png"));
}

void tst_VdApi::loadImage()
{
    QTemporaryDir dir;
    const QString opaque = dir.filePath(QStringLiteral("opaque.png"));
    // This format has no alpha channel, so the check for ARGB32 proves that loadImage converts the
    // picture. The pixel check then shows that the result is fully opaque, as qRgb sets alpha to
    // 255.
    QImage rgb(4, 4, QImage::Format_RGB32);
    rgb.fill(Qt::red);
    QVERIFY(rgb.save(opaque));
    const QImage loaded = VdApi::loadImage(opaque);
    QCOMPARE(loaded.format(), QImage::Format_ARGB32);
    QCOMPARE(loaded.pixel(1, 1), qRgb(255, 0, 0));
    QVERIFY(VdApi::loadImage(dir.filePath(QStringLiteral("missing.png"))).isNull());
}

namespace {
// Qt takes a plain function pointer as message handler, which cannot capture local variables, so
// the collected lines need a place outside the test.
QStringList gMessages;
void collect(QtMsgType, const QMessageLogContext &, const QString &text)
{
    gMessages << text;
}
} // namespace

void tst_VdApi::memoryReport()
{
    gMessages.clear();
    QtMessageHandler previous = qInstallMessageHandler(collect);
    VdApi::printMemoryInfo();
    // The old handler returns before the checks, so a failing check reports in the normal way and
    // does not land in the list.
    qInstallMessageHandler(previous);
    QCOMPARE(gMessages.size(), 3);
    QCOMPARE(gMessages.at(0), QStringLiteral("mem:"));
    const QStringList machine = gMessages.at(1).split(QLatin1Char(' '));
    // Splitting on single spaces makes this count strict: a doubled space would add an empty field
    // and shift the positions read below.
    QCOMPARE(machine.size(), 7);
    QVERIFY(machine.at(0).toInt() > 0 && machine.at(0).toInt() <= 100);
    QVERIFY(machine.at(5).toULongLong() > 0); // total physical
    const QStringList process = gMessages.at(2).split(QLatin1Char(' '));
    QCOMPARE(process.size(), 8);
    QVERIFY(process.at(7).toULongLong() > 0); // working set
}

void tst_VdApi::mapping()
{
    // An item that is in no window maps to (0, 0), and the given point (3, 4) is dropped. A null
    // item gives the same answer.
    QQuickItem loose;
    QCOMPARE(VdApi::mapToScene(&loose, QPoint(3, 4)), QPoint(0, 0));
    QCOMPARE(VdApi::mapToGlobal(&loose), QPoint(0, 0));
    QCOMPARE(VdApi::getPosition(nullptr), QPoint(0, 0));

    QQuickWindow window;
    window.setFlags(Qt::FramelessWindowHint);
    window.setGeometry(100, 50, 200, 200);
    QQuickItem item(window.contentItem());
    item.setPosition(QPointF(10.4, 20.6));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The sum is rounded, not cut off: 10.4 + 1 = 11.4 gives 11, and 20.6 + 1 = 21.6 gives 22.
    QCOMPARE(VdApi::mapToScene(&item, QPoint(1, 1)), QPoint(11, 22));
    // The X server may report the window's final position a little later, so this comparison is
    // repeated until it holds or times out.
    QTRY_COMPARE(VdApi::mapToGlobal(&item, QPoint(1, 1)), window.mapToGlobal(QPoint(11, 22)));
    QCOMPARE(VdApi::getPosition(&item), window.mapToGlobal(QPoint(10, 21)));
}

void tst_VdApi::disableInputMethod()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.5\nimport QtQuick.Controls 1.4\n"
                      "Item { property Item field: f; property Item plain: p\n"
                      "  TextField { id: f } TextEdit { id: p } }",
                      QUrl());
    QScopedPointer<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    QQuickItem *field = root->property("field").value<QQuickItem *>();
    QQuickItem *plain = root->property("plain").value<QQuickItem *>();
    QQuickItem *inner = nullptr;
    // A breadth-first search for the inner input item: items are taken from the front of the list
    // and their children are added at the end.
    QList<QQuickItem *> pending { field };
    while (!pending.isEmpty() && !inner) {
        QQuickItem *i = pending.takeFirst();
        // A type written in QML gets a class name with a generated suffix, so just the start of
        // the name can be compared.
        if (QByteArray(i->metaObject()->className()).startsWith("TextInput"))
            inner = i;
        pending += i->childItems();
    }
    QVERIFY2(inner, "the Controls 1 text field has an inner TextInput item");
    // The flag must be set beforehand, otherwise the check after the call would prove nothing.
    QVERIFY(inner->flags().testFlag(QQuickItem::ItemAcceptsInputMethod));
    QVERIFY(plain->flags().testFlag(QQuickItem::ItemAcceptsInputMethod));

    VdApi::disableInputMethod(qobject_cast<QQuickItem *>(root.data()), true);
    QVERIFY(!inner->flags().testFlag(QQuickItem::ItemAcceptsInputMethod));
    QVERIFY(plain->flags().testFlag(QQuickItem::ItemAcceptsInputMethod)); // not a "TextInput..." type
    VdApi::disableInputMethod(qobject_cast<QQuickItem *>(root.data()), false);
    QVERIFY(inner->flags().testFlag(QQuickItem::ItemAcceptsInputMethod));
    VdApi::disableInputMethod(nullptr, true);
}

void tst_VdApi::hotkeyTrial()
{
    QVERIFY(VdApi::hotkeyRegisterTest(QString()));
    // The grab has to come from a second connection, because X refuses a key grab only when
    // another client holds the same combination.
    Display *other = XOpenDisplay(nullptr);
    if (!other)
        QSKIP("no X display");
    const QString sequence = QStringLiteral("Ctrl+Alt+F7");
    QVERIFY(VdApi::hotkeyRegisterTest(sequence));

    // A second client holds the combination, as another program would.
    const KeyCode f7 = XKeysymToKeycode(other, XK_F7);
    const Window root = DefaultRootWindow(other);
    XGrabKey(other, f7, ControlMask | Mod1Mask, root, False, GrabModeAsync, GrabModeAsync);
    // Xlib buffers requests. Waiting for the server here makes sure that the grab is in place
    // before the trial runs on its own connection.
    XSync(other, False);
    QVERIFY(!VdApi::hotkeyRegisterTest(sequence));
    // The order of the modifiers in the text does not matter, since they end up in one bit mask.
    QVERIFY(!VdApi::hotkeyRegisterTest(QStringLiteral("Alt+Ctrl+F7")));
    // A grab covers an exact set of modifiers, so the same key with Ctrl alone is still free.
    // Modifiers without a normal key also count as free.
    QVERIFY(VdApi::hotkeyRegisterTest(QStringLiteral("Ctrl+F7")));
    QVERIFY(VdApi::hotkeyRegisterTest(QStringLiteral("Ctrl+Alt")));

    XUngrabKey(other, f7, ControlMask | Mod1Mask, root);
    XSync(other, False);
    QVERIFY(VdApi::hotkeyRegisterTest(sequence));
    XCloseDisplay(other);
    // The trial released its own grab: taking it again works.
    QVERIFY(VdApi::hotkeyRegisterTest(sequence));

    // Without an X display nothing can hold a combination.
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    QVERIFY(VdApi::hotkeyRegisterTest(sequence));
    QVERIFY(!VdApi::getCapsLockStatus());
    // Later calls of XOpenDisplay(nullptr) read this variable, among them the one in capsLock.
    qputenv("DISPLAY", display);
}

void tst_VdApi::capsLock()
{
    Display *other = XOpenDisplay(nullptr);
    if (!other)
        QSKIP("no X display");
    // Locking the Lock modifier is what pressing Caps Lock does.
    XkbLockModifiers(other, XkbUseCoreKbd, LockMask, LockMask);
    XSync(other, False);
    QTRY_VERIFY(VdApi::getCapsLockStatus());
    // The first mask selects which modifiers are affected and the second gives their new state, so
    // this unlocks Caps Lock and leaves the others alone.
    XkbLockModifiers(other, XkbUseCoreKbd, LockMask, 0);
    XSync(other, False);
    QTRY_VERIFY(!VdApi::getCapsLockStatus());
    XCloseDisplay(other);
}

QTEST_MAIN(tst_VdApi)
#include "tst_vdapi.moc"
