// The font rule: the program's fonts.conf maps the Windows family names to
// the Noto CJK families, and Chinese text draws with real glyphs.
#include "GrabKeep.h"
#include "VdFonts.h"

#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

// Checks font substitution at two levels: the family Qt resolves for a requested name, and the
// pixels a QML Text draws with it. initTestCase first makes sure that the process runs with the
// program's own fonts.conf, as the alias and drawing tests rest on it. helperKeepsASetValue
// changes that variable for a while and must put it back for the tests after it.
class tst_VdFonts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void familyAliases_data();
    void familyAliases();
    void helperKeepsASetValue();
    void chineseTextIsNotBoxes();

private:
    QImage grabText(const QString &text);
    QTemporaryDir m_dir;
};

void tst_VdFonts::initTestCase()
{
    QVERIFY(QFileInfo::exists(VdFonts::programFontConfigPath()));
    // ctest sets it for every test; the programs set it themselves.
    QCOMPARE(QFileInfo(qEnvironmentVariable("FONTCONFIG_FILE")).canonicalFilePath(),
             QFileInfo(VdFonts::programFontConfigPath()).canonicalFilePath());
}

void tst_VdFonts::familyAliases_data()
{
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("resolved");
    QTest::newRow("微软雅黑") << QStringLiteral("微软雅黑") << QStringLiteral("Noto Sans CJK SC");
    QTest::newRow("Microsoft YaHei") << QStringLiteral("Microsoft YaHei")
                                     << QStringLiteral("Noto Sans CJK SC");
    QTest::newRow("Source Han Sans Medium")
        << QStringLiteral("Source Han Sans Medium") << QStringLiteral("Noto Sans CJK SC");
    QTest::newRow("宋体") << QStringLiteral("宋体") << QStringLiteral("Noto Serif CJK SC");
    QTest::newRow("SimSun") << QStringLiteral("SimSun") << QStringLiteral("Noto Serif CJK SC");
}

void tst_VdFonts::familyAliases()
{
    QFETCH(QString, requested);
    QFETCH(QString, resolved);
    QFont font(requested);
    font.setPixelSize(16);
    // QFontInfo gives the font really matched; QFont::family() would only return the requested
    // name.
    QCOMPARE(QFontInfo(font).family(), resolved);
}

void tst_VdFonts::helperKeepsASetValue()
{
    const QByteArray saved = qgetenv("FONTCONFIG_FILE");
    // The path need not exist, since only the variable's text is compared.
    qputenv("FONTCONFIG_FILE", "/elsewhere/fonts.conf");
    VdFonts::useProgramFontConfig();
    QCOMPARE(qgetenv("FONTCONFIG_FILE"), QByteArray("/elsewhere/fonts.conf"));
    qunsetenv("FONTCONFIG_FILE");
    int argc = 3;
    // Compares addresses, not values: the helper must hand back the caller's own argc, because
    // Qt's application constructors take it by reference.
    QCOMPARE(&VdFonts::withProgramFontConfig(argc), &argc);
    QCOMPARE(qEnvironmentVariable("FONTCONFIG_FILE"), VdFonts::programFontConfigPath());
    qputenv("FONTCONFIG_FILE", saved);
}

QImage tst_VdFonts::grabText(const QString &text)
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.5\n"
                      "Rectangle { width: 240; height: 60; color: 'white'\n"
                      "  property alias text: label.text\n"
                      "  Text { id: label; x: 10; y: 10; font.family: '微软雅黑'; font.pixelSize: 32 } }",
                      QUrl());
    QScopedPointer<QObject> root(component.create());
    // A null image stands for any failure here, and the caller checks for it.
    if (!root)
        return QImage();
    root->setProperty("text", text);
    QQuickWindow window;
    // Without a visual parent in the window the item would not be drawn. The scoped pointer still
    // owns it.
    qobject_cast<QQuickItem *>(root.data())->setParentItem(window.contentItem());
    window.resize(240, 60);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return QImage();
    // Leaves the scene some time to draw before it is grabbed.
    QTest::qWait(50);
    return window.grabWindow();
}

void tst_VdFonts::chineseTextIsNotBoxes()
{
    const QImage chinese = grabText(QStringLiteral("中文字体"));
    // Private-use characters have no glyph anywhere: they draw as boxes.
    const QImage boxes = grabText(QStringLiteral("\uE000\uE001\uE002\uE003"));
    QVERIFY(!chinese.isNull() && !boxes.isNull());
    chinese.save(m_dir.filePath(QStringLiteral("chinese.png")));
    {
        GrabKeep::keep(chinese, QStringLiteral("fonts-chinese.png"));
        GrabKeep::keep(boxes, QStringLiteral("fonts-boxes.png"));
    }
    // If the Chinese characters also fell back to boxes, both strings could give the same picture.
    QVERIFY(chinese != boxes);
    QFont font(QStringLiteral("微软雅黑"));
    // U+4E2D is the first character of the string drawn above.
    QVERIFY(QFontMetrics(font).inFont(QChar(0x4E2D)));
}

QTEST_MAIN(tst_VdFonts)
#include "tst_vdfonts.moc"
