// QML-declared menus: built from QML, opened by popup() and exec(), closed by
// timers, with the exact generated style sheet.
#include "GrabKeep.h"
#include "VdApplication.h"
#include "VdCreator5.h"
#include "VdQuickMenu.h"

#include <QApplication>
#include <QMenu>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// Builds small menus from QML text, opens them and inspects the QMenu that appears. load() writes
// the text to a file and lets VdCreator5 create the menu with m_owner as its parent; shownMenu()
// then finds the open widget through QApplication. Style values take effect when the menu opens,
// so tests may change them between load() and popup(). cleanup() closes what a test left open,
// because a popup that is still up would get in the way of the next test.
class tst_VdQuickMenu : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void unstyledByDefault();
    void styleSheet();
    void malformedBoxValues_data();
    void malformedBoxValues();
    void valuesWithPercentSigns();
    void checkableAndDefaultActions();
    void separatorStays();
    void popupAtItem();
    void secondPopupIgnored();
    void execClosedByTimer();
    void nestedMenuTakesOuterStyle();

private:
    VdQuickMenu *load(const QByteArray &body);
    // Null when no popup is open, and also when the active popup is not a QMenu.
    static QMenu *shownMenu()
    {
        QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        return menu;
    }
    QTemporaryDir m_dir;
    int m_files = 0;
    // Parent of the loaded menus, which therefore live until the test object is destroyed.
    QScopedPointer<QObject> m_owner { new QObject };
};

void tst_VdQuickMenu::cleanup()
{
    // A loop, because popups can be stacked: closing one may make another the active popup.
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    // Runs the event loop so that pending closings and deletions are done before the next test.
    QTest::qWait(20);
}

VdQuickMenu *tst_VdQuickMenu::load(const QByteArray &body)
{
    // Each call gets a new name, menu1.qml, menu2.qml and so on, because the QML engine caches
    // components by URL and could return an earlier text.
    const QString path = m_dir.filePath(QStringLiteral("menu%1.qml").arg(++m_files));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("import QtQuick 2.5\nimport VdMenu 1.0\nimport VdMenuAction 1.0\n" + body);
    // Closing flushes the text to disk before the engine reads the file.
    file.close();
    VdCreator5 *creator = VdCreator5::instance();
    return creator->createMenuFromQML(QUrl::fromLocalFile(path), creator->vdGlobalEngine()->rootContext(),
                                      m_owner.data());
}

void tst_VdQuickMenu::unstyledByDefault()
{
    // A font size alone does not switch the styling on, so the sheet stays empty and the window
    // keeps its shadow.
    VdQuickMenu *menu = load("VdMenu { itemFontPixelSize: 20\n VdMenuAction { text: 'One' } }");
    QVERIFY(menu);
    QCOMPARE(menu->parent(), m_owner.data());
    menu->popup();
    QMenu *shown = shownMenu();
    QVERIFY(shown);
    QCOMPARE(shown->styleSheet(), QString());
    QVERIFY(!shown->windowFlags().testFlag(Qt::NoDropShadowWindowHint));
    QCOMPARE(shown->actions().size(), 1);
    QCOMPARE(shown->actions().first()->text(), QStringLiteral("One"));
}

void tst_VdQuickMenu::styleSheet()
{
    // The numbers from 1 to 20 are all different, so a swapped side or property shows up in the
    // sheet.
    VdQuickMenu *menu
        = load("VdMenu { frameBorder: '1,2,3,4'; menuPadding: '5,6,7,8'; itemPadding: '9,10,11,12'\n"
               "  iconPadding: '13,14,15,16'; separatorMargin: '17,18,19,20'; itemHeight: 30\n"
               "  itemFontFamily: 'Microsoft YaHei'; itemFontPixelSize: 14; separatorHeight: 2\n"
               "  VdMenuAction { text: 'One' } }");
    QVERIFY(menu);
    menu->popup();
    QMenu *shown = shownMenu();
    QVERIFY(shown);
    // The frame border 1,2,3,4 appears twice: as the bare slices "1 2 3 4" of the border image and
    // as the widths "1px 2px 3px 4px". The colours are not set in the QML and show the defaults.
    QCOMPARE(shown->styleSheet(),
             QStringLiteral(
                 "QMenu {background-color: transparent; font-family:\"Microsoft YaHei\"; font-size: 14px;  "
                 "border-image: url(\"\") 1 2 3 4 stretch stretch; border-width: 1px 2px 3px 4px; padding: "
                 "5 6 7 8 }"
                 "QMenu::item {background-color: transparent; padding: 9px 10px 11px 12px; height:30px; "
                 "border-width: 0px 0px 0px 0px; color:#ffffff}"
                 "QMenu::item:selected:enabled { background-color:#ffffff;color:#000000; border: null;}"
                 "QMenu::icon{ padding: 13px 14px 15px 16px; }"
                 "QMenu::separator{ height:2px; background-color:#aeaeae; margin:17px 18px 19px 20px; }"));
    QVERIFY(shown->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(shown->windowFlags().testFlag(Qt::NoDropShadowWindowHint));
    QVERIFY(shown->testAttribute(Qt::WA_TranslucentBackground));
    if (!GrabKeep::folder().isEmpty())
        GrabKeep::keep(shown->grab().toImage(), QStringLiteral("menu.png"));
}

void tst_VdQuickMenu::malformedBoxValues_data()
{
    QTest::addColumn<QString>("frameBorder");
    QTest::addColumn<bool>("styled");
    // Three parts instead of four: the whole style is dropped, but the menu still opens with its
    // action.
    QTest::newRow("three values") << "1,2,3" << false;
    // Only the number of parts counts. The empty second one is accepted and leaves two spaces in
    // the sheet, "1  3 4".
    QTest::newRow("one empty of four") << "1,,3,4" << true;
}

void tst_VdQuickMenu::malformedBoxValues()
{
    QFETCH(QString, frameBorder);
    QFETCH(bool, styled);
    VdQuickMenu *menu = load("VdMenu { VdMenuAction { text: 'One' } }");
    menu->setFrameborder(frameBorder);
    // Must come before popup(), which prints the message. The test also fails if the message never
    // arrives.
    if (!styled)
        QTest::ignoreMessage(QtDebugMsg, "VdQuickMenu::prepareMenuStyle style param not correct!");
    menu->popup();
    QMenu *shown = shownMenu();
    QVERIFY(shown);
    QCOMPARE(shown->actions().size(), 1);
    QCOMPARE(shown->styleSheet().isEmpty(), !styled);
    if (styled)
        QVERIFY(shown->styleSheet().contains(QLatin1String("url(\"\") 1  3 4 stretch")));
}

void tst_VdQuickMenu::valuesWithPercentSigns()
{
    // A value holding "%1" or "%20" is inserted as it stands.
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("100%1/x%20y"))));
    // With chained QString::arg() calls, a "%1" or "%2" inside an inserted value would be taken as
    // a place marker for a later one and be replaced.
    const QString image = m_dir.filePath(QStringLiteral("100%1/x%20y/bg.png"));
    QImage(4, 4, QImage::Format_ARGB32).save(image);
    VdQuickMenu *menu = load("VdMenu { VdMenuAction { text: 'One' } }");
    menu->setBackgroundimage(QStringLiteral("file://") + image);
    menu->setItemfontfamily(QStringLiteral("Font%2"));
    menu->popup();
    QMenu *shown = shownMenu();
    QVERIFY(shown);
    QVERIFY2(shown->styleSheet().contains(QStringLiteral("url(\"") + image + QStringLiteral("\") 0 0 0 0")),
             qPrintable(shown->styleSheet()));
    QVERIFY(shown->styleSheet().contains(QLatin1String("font-family:\"Font%2\"; font-size: 12px;")));
}

void tst_VdQuickMenu::checkableAndDefaultActions()
{
    // The aliases make the two actions reachable from C++ as properties of the menu.
    VdQuickMenu *menu = load("VdMenu { property alias toggle: t; property alias plain: p\n"
                             "  VdMenuAction { id: t; text: 'Toggle'; checkable: true; checked: false }\n"
                             "  VdMenuAction { id: p; text: 'Plain' } }");
    QVERIFY(menu);
    auto *toggle = menu->property("toggle").value<VdQuickMenuAction *>();
    auto *plain = menu->property("plain").value<VdQuickMenuAction *>();
    QStringList order;
    for (VdQuickMenuAction *a : { toggle, plain }) {
        // The action is captured by value, since the loop variable is gone when the signal
        // arrives; the list is shared by reference.
        connect(a, &VdQuickMenuAction::checkedChanged, this,
                [&order, a] { order << a->text() + " checkedChanged"; });
        connect(a, &VdQuickMenuAction::triggered, this,
                [&order, a](bool c) { order << a->text() + " triggered " + (c ? "true" : "false"); });
    }
    QSignalSpy closed(menu, &VdQuickMenu::menuClosed);
    menu->popup();
    QMenu *shown = shownMenu();
    QVERIFY(shown);
    shown->actions().at(0)->trigger();
    shown->actions().at(1)->trigger();
    // For both actions checkedChanged comes before triggered. The plain action sends it too,
    // although it cannot be checked and stays false.
    QCOMPARE(order,
             (QStringList { "Toggle checkedChanged", "Toggle triggered true", "Plain checkedChanged",
                            "Plain triggered false" }));
    QVERIFY(toggle->isChecked());
    QVERIFY(!plain->isChecked());
    // Closes the menu from the event loop, which QTRY_COMPARE keeps running until menuClosed has
    // arrived.
    QTimer::singleShot(50, shown, &QMenu::close);
    QTRY_COMPARE(closed.count(), 1);
}

void tst_VdQuickMenu::separatorStays()
{
    VdQuickMenuAction action;
    action.setSeparator(true);
    // Once set, the separator flag cannot be taken back; this call has no effect.
    action.setSeparator(false);
    QVERIFY(action.isSeparator());
}

void tst_VdQuickMenu::popupAtItem()
{
    QQuickWindow window;
    // Without a frame there is no title bar or border to shift the window's contents.
    window.setFlags(Qt::FramelessWindowHint);
    window.setGeometry(300, 200, 300, 200);
    QQuickItem item(window.contentItem());
    item.setPosition(QPointF(40, 30));
    item.setSize(QSizeF(60, 20));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    VdQuickMenu *menu = load("VdMenu { VdMenuAction { text: 'One' } }");
    menu->popupAt(&item, 10, 5);
    QMenu *shown = shownMenu();
    QVERIFY(shown);
    // The offset counts from the item's lower left corner: x is 40 + 10 = 50 and y is 30 + 20 + 5
    // = 55 within the window.
    QTRY_COMPARE(shown->pos(), window.mapToGlobal(QPoint(40 + 10, 30 + 20 + 5)));
    shown->close();
    // The first menu must be gone before the next popupAt(), because a popup request is ignored
    // while one is open.
    QTRY_VERIFY(!shownMenu());
    QTest::qWait(20);

    QCursor::setPos(500, 400);
    menu->popupAt(nullptr, 10, 5);
    shown = shownMenu();
    QVERIFY(shown);
    // Without an item the offset counts from the mouse cursor: 500, 400 becomes 510, 405.
    QTRY_COMPARE(shown->pos(), QCursor::pos() + QPoint(10, 5));
}

void tst_VdQuickMenu::secondPopupIgnored()
{
    VdQuickMenu *menu = load("VdMenu { VdMenuAction { text: 'One' } }");
    QSignalSpy closed(menu, &VdQuickMenu::menuClosed);
    menu->popup();
    QMenu *first = shownMenu();
    QVERIFY(first);
    menu->popup();
    QCOMPARE(shownMenu(), first);
    QTimer::singleShot(30, first, &QMenu::close);
    QTRY_COMPARE(closed.count(), 1);
    // Closed and destroyed: it opens again.
    menu->popup();
    QVERIFY(shownMenu());
    QVERIFY(shownMenu() != nullptr);
}

void tst_VdQuickMenu::execClosedByTimer()
{
    VdQuickMenu *menu = load("VdMenu { VdMenuAction { text: 'One' } }");
    QSignalSpy closed(menu, &VdQuickMenu::menuClosed);
    QPointer<QMenu> seen;
    // The timer has to be started first, because exec() does not return until the menu is closed.
    QTimer::singleShot(100, this, [&] {
        seen = shownMenu();
        if (seen)
            seen->close();
    });
    menu->exec();
    // The widget still exists when exec() returns; it is deleted later, and is gone once
    // menuClosed has been counted.
    QVERIFY(seen);
    QTRY_COMPARE(closed.count(), 1);
    QVERIFY(seen.isNull());
}

void tst_VdQuickMenu::nestedMenuTakesOuterStyle()
{
    VdQuickMenu *menu = load("VdMenu { itemHeight: 40\n"
                             "  VdMenu { text: 'More'; itemHeight: 99; enabled: false\n"
                             "    VdMenuAction { text: 'Inner' } }\n"
                             "  VdMenuAction { text: 'One' } }");
    QVERIFY(menu);
    menu->popup();
    QMenu *shown = shownMenu();
    QVERIFY(shown);
    // The nested menu counts as one action, in its declared place before "One".
    QCOMPARE(shown->actions().size(), 2);
    QMenu *sub = shown->actions().at(0)->menu();
    QVERIFY(sub);
    QCOMPARE(shown->actions().at(0)->text(), QStringLiteral("More"));
    QVERIFY(!shown->actions().at(0)->isEnabled());
    QCOMPARE(sub->actions().first()->text(), QStringLiteral("Inner"));
    // The outer menu's style wins: the inner itemHeight of 99 is ignored and 40 is used.
    QCOMPARE(sub->styleSheet(), shown->styleSheet());
    QVERIFY(sub->styleSheet().contains(QLatin1String("height:40px")));
}

int main(int argc, char **argv)
{
    // QTEST_MAIN would create a plain QApplication, but these menus are run under VdApplication.
    VdApplication app(argc, argv);
    tst_VdQuickMenu test;
    // The result is kept so that uninitVdGui() can run before the process returns it.
    const int result = QTest::qExec(&test, argc, argv);
    app.uninitVdGui();
    return result;
}
#include "tst_vdquickmenu.moc"
