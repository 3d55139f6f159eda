// libVdGUI.so carries the shared QML components itself: a program that links
// only the library finds all of them at qrc:/qml/base/.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

#include "VdApi.h"

class TestVdGuiBundle : public QObject
{
    Q_OBJECT
private slots:
    void files();
    void componentBuilds();
};

void TestVdGuiBundle::files()
{
    // A symbol of the library, so that the linker keeps it.
    VdApi api;
    Q_UNUSED(api)
    const QStringList entries = QDir(QStringLiteral(":/qml/base")).entryList(QDir::Files);
    QCOMPARE(entries.size(), 42);
    QCOMPARE(entries.filter(QRegularExpression(QStringLiteral("^Vd.*\\.qml$"))).size(), 32);
    QCOMPARE(entries.filter(QRegularExpression(QStringLiteral("^Cv.*\\.qml$"))).size(), 8);
    QVERIFY(entries.contains(QStringLiteral("TransImageFrame.qml")));
    QVERIFY(entries.contains(QStringLiteral("api.js")));
}

void TestVdGuiBundle::componentBuilds()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.12\nimport \"qrc:/qml/base\"\nVdText { text: \"课程\" }\n", QUrl());
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("text").toString(), QStringLiteral("课程"));
}

QTEST_MAIN(TestVdGuiBundle)
#include "tst_vdguibundle.moc"
