#include "common/CConfigManager.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtTest>

// The store as QML sees it: published as ConfigMgr, its slots called by a
// QML object.
class TestConfigMgrQml : public QObject
{
    Q_OBJECT
private slots:
    void accessorsFromQml();
};

void TestConfigMgrQml::accessorsFromQml()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("TovrelStudent.config");
    CConfigManager store(path, dir.filePath("key"));
    store.isFirstInstall(1);

    QQmlEngine engine;
    engine.rootContext()->setContextProperty("ConfigMgr", &store);
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQml 2.15
QtObject {
    property bool firstInstall: false
    property bool before: true
    property bool after: false
    property bool adEnabled: false
    property bool shadow: false
    property int playCount: -1
    property string page: ""
    property var windowState: -1
    Component.onCompleted: {
        firstInstall = ConfigMgr.isFirstInstall()
        before = ConfigMgr.GetStageAnimation("2-3")
        ConfigMgr.SetStageAnimation("2-3")
        after = ConfigMgr.GetStageAnimation("2-3")
        ConfigMgr.EnableAd(9, false)
        adEnabled = ConfigMgr.IsAdEnable(9)
        ConfigMgr.SetShadowEnable(true)
        shadow = ConfigMgr.IsShadowEnable()
        ConfigMgr.SetGuideVideoPlayCount(6)
        playCount = ConfigMgr.GetGuideVideoPlayCount()
        ConfigMgr.SetWebProfileString("lesson", "page 4")
        page = ConfigMgr.GetWebProfileString("lesson")
        ConfigMgr.SetWindowState(2)
        windowState = ConfigMgr.GetWindowState()
        ConfigMgr.SetGuideVideoPlayed()
    }
}
)",
                      QUrl());
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("firstInstall").toBool(), true);
    QCOMPARE(object->property("before").toBool(), false);
    QCOMPARE(object->property("after").toBool(), true);
    QCOMPARE(object->property("adEnabled").toBool(), false);
    QCOMPARE(object->property("shadow").toBool(), true);
    QCOMPARE(object->property("playCount").toInt(), 6);
    QCOMPARE(object->property("page").toString(), QString("page 4"));
    QCOMPARE(object->property("windowState").toInt(), 2);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject saved = QJsonDocument::fromJson(file.readAll()).object();
    QCOMPARE(saved.value("stage_animation").toObject().value("2-3").toBool(), true);
    QCOMPARE(saved.value("guide_video_played").toBool(), true);
    QCOMPARE(saved.value("window_state").toInt(), 2);
}

QTEST_GUILESS_MAIN(TestConfigMgrQml)
#include "tst_configmgr_qml.moc"
