/*
 * Checks how CFontConfig turns an XML font file into FontInfo records, looks them up by name and
 * scales them by a zoom factor. A table is filled from the shipped file on construction, and
 * loadFile() replaces that content with another file's. Keys are the group's path, an underscore
 * and the item's name, and a lookup that finds nothing gives null. The records are children of the
 * table, which the zoom and QML tests rely on when they check that a record outlives its
 * replacement or a script engine. Each test makes its own table.
 */
#include "BaseWindow/CFontConfig.h"
#include "BaseWindow/WindowContext.h"
#include "TovrelQmlResources.h"

#include "FontInfo.h"

#include <QFile>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtTest>

class TestFontConfig : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { initTovrelQmlResources(); }
    void shippedFileHasAllKeys();
    void lookupCutsAtLastHash_data();
    void lookupCutsAtLastHash();
    void pixelSizeFollowsZoom_data();
    void pixelSizeFollowsZoom();
    void sameZoomKeepsObjects();
    void attributes();
    void malformedFileEmptiesTable_data();
    void malformedFileEmptiesTable();
    void qmlKeepsParentedRecords();
};

void TestFontConfig::shippedFileHasAllKeys()
{
    // Zoom 1.0 leaves the sizes as written in the file, which the comparison of names with pixel
    // sizes below needs.
    CFontConfig table(1.0);
    QCOMPARE(table.styles().size(), 125);
    int groups[3] = {};
    for (const QString &key : table.styles().keys()) {
        FontInfo *info = table.styles().value(key);
        QCOMPARE(info->family(), QStringLiteral("Microsoft YaHei"));
        // The name is the colour's six digits (in its letter case) and the size.
        const QString name = key.section('_', 1);
        // For "NewUi_7e482520" the name is "7e482520": the first six characters match the colour
        // "#7e4825" without its hash, and the rest, "20", is the pixel size. Only the start of the
        // rest is compared, because names such as "ffffff22u" carry a letter after the size.
        QVERIFY2(name.startsWith(info->color().mid(1)), qPrintable(key));
        QVERIFY2(name.mid(6).startsWith(QString::number(int(info->pixelSize()))), qPrintable(key));
        // Whatever is neither NewUi_ nor Outline_ lands in the third counter, so the next check
        // makes sure that such a key really begins with ClassWindow_. The three totals add up to
        // the 125 above.
        groups[key.startsWith("NewUi_") ? 0 : key.startsWith("Outline_") ? 1 : 2]++;
        QVERIFY(key.startsWith("NewUi_") || key.startsWith("Outline_") || key.startsWith("ClassWindow_"));
    }
    QCOMPARE(groups[0], 59);
    QCOMPARE(groups[1], 56);
    QCOMPARE(groups[2], 10);
    for (const char *key :
         { "NewUi_7e482520", "NewUi_ffffff22u", "NewUi_FFE39036", "NewUi_393F5732", "Outline_5b362734b",
           "Outline_ab500028b", "Outline_723c14200", "ClassWindow_cfb8a920", "ClassWindow_d5330020" })
        QVERIFY2(table.getFontInfo(key), key);
    QVERIFY(table.getFontInfo("NewUi_ffffff22u")->underline());
    QVERIFY(!table.getFontInfo("NewUi_ffffff22")->underline());
    QCOMPARE(table.getFontInfo("Outline_ab500028b")->weight(), 75);
    QCOMPARE(table.getFontInfo("Outline_ab500028b")->color(), QStringLiteral("#ab5000"));
}

// Only the last hash and what follows it are cut off. "NewUi_7e482520##" therefore becomes
// "NewUi_7e482520#", which is no key, while a single hash with or without text after it still
// finds the record. Letter case counts.
void TestFontConfig::lookupCutsAtLastHash_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");
    QTest::newRow("plain") << "NewUi_7e482520" << true;
    QTest::newRow("trailing #") << "NewUi_7e482520#" << true;
    QTest::newRow("text after #") << "NewUi_7e482520#whatever" << true;
    QTest::newRow("two #") << "NewUi_7e482520##" << false;
    QTest::newRow("wrong case") << "newui_7e482520" << false;
    QTest::newRow("empty") << "" << false;
}

void TestFontConfig::lookupCutsAtLastHash()
{
    QFETCH(QString, name);
    QFETCH(bool, found);
    CFontConfig table(1.0);
    FontInfo *info = table.getFontInfo(name);
    QCOMPARE(info != nullptr, found);
    if (found)
        QCOMPARE(info, table.getFontInfo("NewUi_7e482520"));
}

// The scaled size is cut to a whole number, not rounded. From a base of 20, zoom 1.0270833 gives
// 20.54 and so 20, and 0.5777 gives 11.55 and so 11, where rounding would give 21 and 12.
void TestFontConfig::pixelSizeFollowsZoom_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("pixelSize");
    QTest::newRow("1.0270833") << 1.0270833 << 20.0;
    QTest::newRow("1.5") << 1.5 << 30.0;
    QTest::newRow("0.5777") << 0.5777 << 11.0;
}

void TestFontConfig::pixelSizeFollowsZoom()
{
    QFETCH(double, zoom);
    QFETCH(double, pixelSize);
    CFontConfig table(zoom);
    QCOMPARE(table.getFontInfo("NewUi_ffffff20")->pixelSize(), pixelSize);
}

void TestFontConfig::sameZoomKeepsObjects()
{
    CFontConfig table(1.0);
    // A QPointer becomes null when its object is deleted, so the checks below can tell a replaced
    // record from a deleted one.
    QPointer<FontInfo> first = table.getFontInfo("NewUi_7e482520");
    // Setting the current zoom again succeeds without rebuilding, so pointers handed out earlier
    // remain the table's own records. Any other zoom puts new records in their place.
    QVERIFY(table.setZoom(1.0));
    QCOMPARE(table.getFontInfo("NewUi_7e482520"), first.data());
    QVERIFY(table.setZoom(1.5));
    FontInfo *second = table.getFontInfo("NewUi_7e482520");
    QVERIFY(second != first.data());
    // The old record lives on as a child until the table goes.
    QVERIFY(!first.isNull());
    QCOMPARE(first->parent(), &table);
    QCOMPARE(second->pixelSize(), 30.0);
}

// Loads a small file in which each item exercises one parsing rule: precedence, defaults, number
// formats or duplicates. The zoom of 1.5 shows which values are scaled.
void TestFontConfig::attributes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("fonts.xml");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<Root>
  <Group path="G">
    <Item name="bold" bold="true" weight="40" pixelSize="20"/>
    <Item name="weight" weight="40" pointSize="11.7"/>
    <Item name="alpha" color="#80123456" family="宋体"/>
    <Item name="nohash" color="123456" overline="yes" strikeout="true"/>
    <Item name="bad" pixelSize="x" weight="" capitalization="3" letterSpacing="1.5" wordSpacing="2.25"/>
    <Item family="no name"/>
    <Item name="dup" italic="true"/>
    <Item name="dup" underline="true"/>
  </Group>
  <Group path="H"><Item name="bold"/></Group>
</Root>)");
    // Flushes the text to disk; loadFile() opens the file by its path and would otherwise read an
    // incomplete one.
    f.close();
    CFontConfig table(1.0);
    QVERIFY(table.loadFile(path, 1.5));
    // Group G gives six records: the item without a name is dropped and the two "dup" items share
    // one key. H adds one more. Nothing of the shipped table remains.
    QCOMPARE(table.styles().size(), 7);
    FontInfo *bold = table.getFontInfo("G_bold");
    QVERIFY(bold->bold());
    // bold="true" wins over the explicit weight of 40.
    QCOMPARE(bold->weight(), 75);
    QCOMPARE(bold->pixelSize(), 30.0);
    QCOMPARE(table.getFontInfo("G_weight")->weight(), 40);
    // The fraction is dropped and the zoom is not applied: 11.7 stays 11. Without a pixelSize the
    // default of 12 is used, and it is not scaled either, or it would be 18.
    QCOMPARE(table.getFontInfo("G_weight")->pointSize(), 11);
    QCOMPARE(table.getFontInfo("G_weight")->pixelSize(), 12.0);
    FontInfo *alpha = table.getFontInfo("G_alpha");
    // Eight digits are read as alpha first: "#80123456" is split into alpha 0x80 and colour
    // "#123456".
    QCOMPARE(alpha->color(), QStringLiteral("#123456"));
    QCOMPARE(alpha->alpha(), 0x80 / 255.0);
    QCOMPARE(alpha->family(), QStringLiteral("宋体"));
    FontInfo *nohash = table.getFontInfo("G_nohash");
    // A colour without its hash is not accepted and the default takes its place. In the same way
    // "yes" does not count as true for a flag.
    QCOMPARE(nohash->color(), QStringLiteral("#aeaeae"));
    QVERIFY(!nohash->overline());
    QVERIFY(nohash->strikeout());
    FontInfo *bad = table.getFontInfo("G_bad");
    // Text that is not a number falls back to the default, 12 for the size and 50 for the weight,
    // while the item's valid attributes are still taken.
    QCOMPARE(bad->pixelSize(), 12.0);
    QCOMPARE(bad->weight(), 50);
    QCOMPARE(bad->capitalization(), 3);
    QCOMPARE(bad->letterSpacing(), 1.5);
    QCOMPARE(bad->wordSpacing(), 2.25);
    FontInfo *dup = table.getFontInfo("G_dup");
    // The later duplicate replaces the earlier record as a whole. Attributes are not merged, so
    // italic is gone.
    QVERIFY(dup->underline());
    QVERIFY(!dup->italic());
    QVERIFY(table.getFontInfo("H_bold") != bold);
}

// The result tells whether the document could be read, not whether it held fonts: an empty Root
// succeeds. The unclosed file has a complete item before the error, and that item must not stay in
// the table.
void TestFontConfig::malformedFileEmptiesTable_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("result");
    QTest::newRow("not closed") << QByteArray("<Root><Group path=\"G\"><Item name=\"a\"/>") << false;
    QTest::newRow("no Root") << QByteArray("<Fonts><Group path=\"G\"><Item name=\"a\"/></Group></Fonts>")
                             << false;
    QTest::newRow("not XML") << QByteArray("{\"json\": true}") << false;
    QTest::newRow("empty Root") << QByteArray("<Root/>") << true;
}

void TestFontConfig::malformedFileEmptiesTable()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, result);
    QTemporaryDir dir;
    QFile f(dir.filePath("fonts.xml"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    CFontConfig table(1.0);
    // Shows that there was something to lose, since the point is that even a failed load throws
    // away the earlier records.
    QVERIFY(!table.styles().isEmpty());
    QCOMPARE(table.loadFile(f.fileName(), 1.0), result);
    QVERIFY(table.styles().isEmpty());
    QVERIFY(!table.getFontInfo("NewUi_7e482520"));
}

void TestFontConfig::qmlKeepsParentedRecords()
{
    // QML takes a parentless object it gets from a slot as its own and deletes
    // it when collected; the table's records have the table as parent.
    WindowContext::registerTypes(); // as every window base does
    CFontConfig table(1.0);
    QPointer<FontInfo> info = table.getFontInfo("NewUi_7e482520");
    {
        QQmlEngine engine;
        // The table is on the stack and declared before the engine, so it outlives the engine that
        // refers to it.
        engine.rootContext()->setContextProperty("FontConfig", &table);
        QQmlComponent component(&engine);
        component.setData(
            "import QtQuick 2.0\nItem { property var f: FontConfig.getFontInfo('NewUi_7e482520#');"
            " property string c: f.color }",
            QUrl());
        QScopedPointer<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        QCOMPARE(root->property("c").toString(), QStringLiteral("#7e4825"));
        // Drops the item whose property f still refers to the record. Without this the collection
        // that follows would have no reason to touch it.
        root.reset();
        engine.collectGarbage();
    }
    // Checked outside the block, so the record has survived both the collection and the end of the
    // engine.
    QVERIFY(!info.isNull());
}

QTEST_MAIN(TestFontConfig)
#include "tst_fontconfig.moc"
