/*
 * Drives a real CCommonPopup window through its public calls and simulated clicks, then checks its
 * QML items, its signals and its pixels. Almost every check reaches into the QML tree through
 * item(), so the tests depend on object names such as "box", "message" and "confirmButton". Tests
 * that need a visible window go through showAt(), which must come before click() or a grab because
 * both need an exposed window. Each test builds its own popup, so no state passes between them
 * except the temporary folder that holds the screenshots.
 */
#include "BaseWindow/CCommonPopup.h"
#include "GrabKeep.h"
#include "ScreenCheck.h"
#include "TestApp.h"
#include "TovrelQmlResources.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString kText = QString::fromUtf8("网络连接失败，请检查网络后重试");

// Searches the whole QML tree below the root by objectName and returns null when nothing matches.
// The popup must already have a root object, which stylesSet() checks.
QQuickItem *item(CCommonPopup &popup, const char *name)
{
    return popup.rootObject()->findChild<QQuickItem *>(QString::fromLatin1(name));
}

void click(CCommonPopup &popup, const char *name)
{
    QQuickItem *button = item(popup, name);
    QVERIFY2(button && button->isVisible(), name);
    // The box is drawn scaled, so the centre is taken in the button's own coordinates and then
    // mapped to the scene. Using the item's x and y directly would miss the button whenever the
    // scale is not 1.
    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QTest::mouseClick(&popup, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

// Gives the popup a fixed size, shows it with the text and waits until it is exposed and has
// really taken that size. A failed check in here is recorded but leaves only this helper, not the
// test that called it.
void showAt(CCommonPopup &popup, const QSize &size, const QString &text)
{
    popup.setGeometry(QRect(QPoint(0, 0), size));
    popup.showView(text);
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    QTRY_COMPARE(popup.size(), size);
}

// What Tesseract reads in the image (simplified Chinese), blanks removed.
QString ocr(const QString &png)
{
    return ScreenCheck::readFile(png, QStringLiteral("chi_sim"));
}

bool flat(const QImage &image)
{
    return ScreenCheck::isOneColour(image, 0);
}
} // namespace

class TestCommonPopup : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this once before the other slots, so the QML and image resources are in place
    // when the first popup is built.
    void initTestCase() { initTovrelQmlResources(); }
    void stylesSet();
    void showTwiceReplacesText();
    void buttonsHideThenEmitOnce_data();
    void buttonsHideThenEmitOnce();
    void data();
    void buttonImages();
    void screenshots_data();
    void screenshots();

private:
    // Lives as long as the test object, so a saved screenshot is still there when tesseract reads
    // it.
    QTemporaryDir m_dir;
};

void TestCommonPopup::stylesSet()
{
    // The four arguments arrive in the QML root as style_size, style_close, style_img and
    // style_btn, in that order.
    CCommonPopup popup(1, 1, 2, 5);
    QVERIFY(popup.rootObject());
    QObject *root = popup.rootObject();
    QCOMPARE(root->property("style_size").toInt(), 1);
    QCOMPARE(root->property("style_close").toInt(), 1);
    QCOMPARE(root->property("style_img").toInt(), 2);
    QCOMPARE(root->property("style_btn").toInt(), 5);
    QCOMPARE(popup.title(), QStringLiteral("CCommonPopup"));
    QCOMPARE(popup.modality(), Qt::ApplicationModal);
    QVERIFY(popup.flags().testFlag(Qt::FramelessWindowHint));
    // The window type is a value spread over the masked bits, not a single flag, so it is compared
    // whole after masking.
    QCOMPARE(popup.flags() & Qt::WindowType_Mask, Qt::SplashScreen);
    QVERIFY(!popup.isVisible());
    // Size style 1 makes the box 640 wide as soon as the popup is built, without showing it.
    QCOMPARE(item(popup, "box")->width(), 640.0);
}

void TestCommonPopup::showTwiceReplacesText()
{
    CCommonPopup popup(2, 0, 1, 1);
    showAt(popup, QSize(1440, 810), "first");
    QCOMPARE(item(popup, "message")->property("text").toString(), QStringLiteral("first"));
    // The popup is still open here: a second showView() must keep it visible and replace the text,
    // not append to it.
    popup.showView(kText);
    QVERIFY(popup.isVisible());
    QCOMPARE(item(popup, "message")->property("text").toString(), kText);
}

// Each row pairs a button style with the item to click and the one signal it must cause. The same
// confirmButton item serves two meanings: it emits signalClickYes with styles 1 and 3 but
// signalClickRetry with styles 4 and 5. Style 0 is used with the close button, which the test
// turns on through the second constructor argument.
void TestCommonPopup::buttonsHideThenEmitOnce_data()
{
    QTest::addColumn<int>("styleBtn");
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QByteArray>("signal");
    // SIGNAL() turns the signature into the text form that QSignalSpy accepts, so the signal can
    // be a table column.
    QTest::newRow("OK") << 1 << QByteArray("confirmButton") << QByteArray(SIGNAL(signalClickYes()));
    QTest::newRow("Cancel alone") << 2 << QByteArray("cancelButton") << QByteArray(SIGNAL(signalClickNo()));
    QTest::newRow("OK of two") << 3 << QByteArray("confirmButton") << QByteArray(SIGNAL(signalClickYes()));
    QTest::newRow("Cancel of two") << 3 << QByteArray("cancelButton") << QByteArray(SIGNAL(signalClickNo()));
    QTest::newRow("Retry") << 4 << QByteArray("confirmButton") << QByteArray(SIGNAL(signalClickRetry()));
    QTest::newRow("Retry of two") << 5 << QByteArray("confirmButton")
                                  << QByteArray(SIGNAL(signalClickRetry()));
    QTest::newRow("close") << 0 << QByteArray("closeButton") << QByteArray(SIGNAL(signalClickClose()));
}

void TestCommonPopup::buttonsHideThenEmitOnce()
{
    QFETCH(int, styleBtn);
    QFETCH(QByteArray, button);
    QFETCH(QByteArray, signal);
    CCommonPopup popup(2, 1, 1, styleBtn);
    QSignalSpy yes(&popup, &CCommonPopup::signalClickYes);
    QSignalSpy no(&popup, &CCommonPopup::signalClickNo);
    QSignalSpy close(&popup, &CCommonPopup::signalClickClose);
    QSignalSpy retry(&popup, &CCommonPopup::signalClickRetry);
    // Watches the row's expected signal in addition to the four spies above. It is left out of the
    // sum further down, since one of those four already counts the same emission.
    QSignalSpy wanted(&popup, signal.constData());
    // Starts as true so that the later check fails unless a handler ran and saw the popup already
    // hidden.
    bool visibleAtSignal = true;
    // Owns the lambda connections. It is declared after the popup and the flag, so it is destroyed
    // first and no lambda can run with dead references.
    QObject probe;
    QObject::connect(&popup, &CCommonPopup::signalClickYes, &probe,
                     [&] { visibleAtSignal = popup.isVisible(); });
    QObject::connect(&popup, &CCommonPopup::signalClickNo, &probe,
                     [&] { visibleAtSignal = popup.isVisible(); });
    QObject::connect(&popup, &CCommonPopup::signalClickClose, &probe,
                     [&] { visibleAtSignal = popup.isVisible(); });
    QObject::connect(&popup, &CCommonPopup::signalClickRetry, &probe,
                     [&] { visibleAtSignal = popup.isVisible(); });
    showAt(popup, QSize(1440, 810), kText);
    click(popup, button.constData());
    QTRY_COMPARE(wanted.count(), 1);
    // Leaves time for a second or a wrong signal to arrive before the total is taken. The wait
    // above ends at the first match and would not notice one.
    QTest::qWait(50);
    QCOMPARE(yes.count() + no.count() + close.count() + retry.count(), 1);
    QVERIFY(!visibleAtSignal);
    QVERIFY(!popup.isVisible());
}

// Checks that the popup hands back a caller's list unchanged, with an int, a string and a bool in
// their order, and that the list starts empty. The name lacks the "_data" ending that marks a
// table function, so Qt Test runs it as an ordinary test.
void TestCommonPopup::data()
{
    CCommonPopup popup(2, 0, 1, 3);
    QVERIFY(popup.GetData().isEmpty());
    const QVariantList list { 7, QStringLiteral("leave"), true };
    popup.SetData(list);
    QCOMPARE(popup.GetData(), list);
}

void TestCommonPopup::buttonImages()
{
    CCommonPopup popup(2, 0, 1, 3);
    QCOMPARE(item(popup, "confirmButton")->property("image").toString(),
             QStringLiteral("image://external/:Res/ClassWindow/CommonPopup/popup_btn_ok.png"));
    popup.SetBtnOkPath("ClassWindow/CommonPopup/common_button_ok1.png");
    popup.SetBtnCancelPath("ClassWindow/CommonPopup/common_button_cancel1.png");
    QCOMPARE(item(popup, "confirmButton")->property("image").toString(),
             QStringLiteral("image://external/:Res/ClassWindow/CommonPopup/common_button_ok1.png"));
    QCOMPARE(item(popup, "cancelButton")->property("image").toString(),
             QStringLiteral("image://external/:Res/ClassWindow/CommonPopup/common_button_cancel1.png"));
}

// The expected scale is 0.75 times the smaller of width / 1440 and height / 810. At 1920x1080 both
// ratios are 1.333, giving 1.0. At 1280x1024 they are 0.889 and 1.264, so the width decides and
// the scale is about 0.667.
void TestCommonPopup::screenshots_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("classButtons");
    QTest::addColumn<QStringList>("words"); // read back by OCR
    QTest::newRow("1920x1080") << QSize(1920, 1080) << 0.75 * 1080 / 810 << false
                               << QStringList { QString::fromUtf8("网络"), QString::fromUtf8("确定"),
                                                QString::fromUtf8("取消") };
    // The class window's white-on-green OK label is not read reliably.
    QTest::newRow("1280x1024, class buttons")
        << QSize(1280, 1024) << 0.75 * 1280 / 1440 << true
        << QStringList { QString::fromUtf8("网络"), QString::fromUtf8("取消") };
}

void TestCommonPopup::screenshots()
{
    QFETCH(QSize, size);
    QFETCH(double, scale);
    QFETCH(bool, classButtons);
    QFETCH(QStringList, words);
    CCommonPopup popup(2, 1, 1, 3);
    if (classButtons) {
        popup.SetBtnOkPath("ClassWindow/CommonPopup/common_button_ok1.png");
        popup.SetBtnCancelPath("ClassWindow/CommonPopup/common_button_cancel1.png");
    }
    showAt(popup, size, kText);
    QQuickItem *box = item(popup, "box");
    QTRY_COMPARE(box->scale(), scale);
    QTest::qWait(200); // the images load asynchronously
    const QImage shot = popup.grabWindow();
    // Also makes sure that one scene unit is one pixel of the grab, which the loop below relies on
    // when it cuts items out by their scene rectangles.
    QCOMPARE(shot.size(), size);
    const QString file
        = m_dir.filePath(QStringLiteral("popup_%1x%2.png").arg(size.width()).arg(size.height()));
    QVERIFY(shot.save(file));
    GrabKeep::keep(shot, QFileInfo(file).fileName());

    // Our own pictures are on screen: the crying face, the box, the buttons.
    for (const char *name : { "picture", "confirmButton", "cancelButton", "closeButton" }) {
        QQuickItem *part = item(popup, name);
        // Maps through the box's scale and rounds outwards to whole pixels. A picture that failed
        // to load would tend to leave its area in a single colour.
        const QRectF rect = part->mapRectToScene(QRectF(0, 0, part->width(), part->height()));
        QVERIFY2(!flat(shot.copy(rect.toAlignedRect())), name);
    }
    // The message and the button labels read back in Chinese.
    if (QStandardPaths::findExecutable("tesseract").isEmpty())
        QSKIP("tesseract is not installed");
    // Reached only where tesseract is installed. The picture checks come first so that they count
    // on every machine.
    const QString text = ocr(file);
    for (const QString &word : words)
        QVERIFY2(text.contains(word), qPrintable(word + " in " + text));
}

int main(int argc, char **argv)
{
    // The application object has to exist before any popup window is created, and it outlives the
    // test object declared after it.
    TestApp app(argc, argv);
    TestCommonPopup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_commonpopup.moc"
