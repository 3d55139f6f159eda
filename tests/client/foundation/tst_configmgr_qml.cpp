/*
 * Checks that the public slots of CConfigManager can be used from QML, first by signature and then
 * by behaviour. One test walks the class's meta-object and sorts slot names by whether their types
 * can cross into QML, expecting an exact list of exceptions that each have a callable counterpart.
 * The other publishes a store on a temporary file to a QML engine, lets an inline script set and
 * read values, and compares the collected results in C++. It ends by reading the file itself, so a
 * value kept only in memory would not pass.
 */
#include "common/CConfigManager.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// QML passes and receives, by value, the types the meta-type system knows
// and the enums of Qt's namespace (as numbers).
bool knownToQml(int type, const QByteArray &name)
{
    // A void return passes here too, since void has its own meta-type id distinct from
    // UnknownType.
    if (type != QMetaType::UnknownType)
        return true;
    // Dropping the four characters of "Qt::" leaves the bare enum name, so "Qt::WindowState" is
    // looked up as "WindowState"; a name that is not an enum there gives -1 and is rejected.
    return name.startsWith("Qt::") && qt_getQtMetaObject()->indexOfEnumerator(name.mid(4).constData()) >= 0;
}

bool callableFromQml(const QMetaMethod &method)
{
    if (!knownToQml(method.returnType(), method.typeName()))
        return false;
    for (int i = 0; i < method.parameterCount(); ++i) {
        // The id and the name come from the same index because an unregistered type has no usable
        // id, and only its name can still identify a Qt enum.
        if (!knownToQml(method.parameterType(i), method.parameterTypes().at(i)))
            return false;
    }
    return true;
}
} // namespace

// The store as QML sees it: published as ConfigMgr, every accessor called
// by a QML object.
class TestConfigMgrQml : public QObject
{
    Q_OBJECT
private slots:
    void everyAccessorHasAQmlForm();
    void accessorsFromQml();
};

void TestConfigMgrQml::everyAccessorHasAQmlForm()
{
    // The accessors whose C++ form QML cannot call, and their QML form.
    const QMap<QByteArray, QByteArray> qmlForms { { "GetAccountInfo", "GetAccountInfo" },
                                                  { "GetLastEquipInfo", "GetLastEquipInfo" },
                                                  { "GetMuteUser", "GetMuteUser" },
                                                  { "GetLocalVideoDisabledUser",
                                                    "GetLocalVideoDisabledUser" },
                                                  { "GetResolveIp", "GetResolveIpList" } };
    const QMetaObject &meta = CConfigManager::staticMetaObject;
    QSet<QByteArray> callable;
    QSet<QByteArray> notCallable;
    // Starting at methodOffset leaves out slots inherited from QObject, such as deleteLater.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        // Signals and Q_INVOKABLE methods have other method types, so they enter neither set.
        if (method.methodType() != QMetaMethod::Slot || method.access() != QMetaMethod::Public)
            continue;
        (callableFromQml(method) ? callable : notCallable).insert(method.name());
    }
    // Overloads share a name, so one name may be in both sets: GetAccountInfo is expected in each.
    // QSet has no defined order, hence the sort, which matches the ascending order of QMap keys.
    QList<QByteArray> names(notCallable.begin(), notCallable.end());
    std::sort(names.begin(), names.end());
    // The match is exact: a new slot with a type unknown to QML fails here until it is listed, and
    // so does a listed name that no longer has such a form.
    QCOMPARE(names.join(' '), qmlForms.keys().join(' '));
    for (auto it = qmlForms.begin(); it != qmlForms.end(); ++it)
        QVERIFY2(callable.contains(it.value()), it.value().constData());
}

void TestConfigMgrQml::accessorsFromQml()
{
    // Declared first so that it is destroyed last, after the store whose files live in it.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("TovrelStudent.config");
    CConfigManager store(path, dir.filePath("key"));
    store.isFirstInstall(0);

    // The engine comes after the store, so it is destroyed first and never holds a context
    // property pointing to a dead object.
    QQmlEngine engine;
    engine.rootContext()->setContextProperty("ConfigMgr", &store);
    QQmlComponent component(&engine);
    // The script gathers results in a local object and assigns it to r as its last step. If a call
    // throws, the handler stops, r stays empty and the account comparison fails.
    component.setData(R"(
import QtQml 2.15
QtObject {
    property var r: ({})
    Component.onCompleted: {
        var o = {}
        ConfigMgr.SetAccountInfo('{"userId":7}')
        o.account = ConfigMgr.GetAccountInfo()
        ConfigMgr.ClearAccountInfo()
        o.accountCleared = ConfigMgr.GetAccountInfo()
        ConfigMgr.SetLastEquipInfo("AA:BB", "Cam", "Spk", "Mic")
        o.equip = ConfigMgr.GetLastEquipInfo()
        ConfigMgr.SetShowMuteGuide(1)
        o.muteGuide = ConfigMgr.GetShowMuteGuide()
        ConfigMgr.SetMuteUser("room", 5, false)
        ConfigMgr.SetMuteUser("room", 8, false)
        o.muted = ConfigMgr.GetMuteUser("room")
        o.isMuted = ConfigMgr.IsUserMuted("room", 8)
        ConfigMgr.SetLocalVideoStatus("room", 6, false)
        ConfigMgr.SetLocalVideoStatus("room", 9, true)
        o.videoOff = ConfigMgr.GetLocalVideoDisabledUser("room")
        o.isVideoOff = ConfigMgr.IsLocalVideoDisabled("room", 6)
        o.lowDevice = ConfigMgr.IsLowDeviceVideoMuted("room", 6)
        ConfigMgr.SetGuideVideoPlayCount(6)
        o.playCount = ConfigMgr.GetGuideVideoPlayCount()
        ConfigMgr.SetGuideVideoPlayed(false)
        o.playedBefore = ConfigMgr.IsGuideVideoPlayed()
        ConfigMgr.SetGuideVideoPlayed()
        o.played = ConfigMgr.IsGuideVideoPlayed()
        ConfigMgr.SetWindowState(2)
        o.windowState = ConfigMgr.GetWindowState()
        o.firstLogin = ConfigMgr.IsFirstLogin()
        ConfigMgr.SetFirstLogin(false)
        o.firstLoginAfter = ConfigMgr.IsFirstLogin()
        ConfigMgr.SetFirstLogin()
        o.firstLoginAgain = ConfigMgr.IsFirstLogin()
        o.animBefore = ConfigMgr.GetStageAnimation("2-3")
        ConfigMgr.SetStageAnimation("2-3")
        o.anim = ConfigMgr.GetStageAnimation("2-3")
        ConfigMgr.SetWebProfileString("lesson", "page 4")
        o.page = ConfigMgr.GetWebProfileString("lesson")
        o.navbar = ConfigMgr.IsFirstReviewNavbar()
        ConfigMgr.SetFirstReviewNavbar(true)
        ConfigMgr.SetFirstReviewNavbar()
        o.navbarAfter = ConfigMgr.IsFirstReviewNavbar()
        ConfigMgr.SetLastAdShowTime(1620000000123)
        o.adTime = ConfigMgr.GetLastAdShowTime()
        ConfigMgr.EnableAd(9, false)
        o.adEnabled = ConfigMgr.IsAdEnable(9)
        ConfigMgr.SetShadowEnable(true)
        o.shadow = ConfigMgr.IsShadowEnable()
        ConfigMgr.SetResolveIp("api.example.test", "127.0.0.1")
        o.resolve = JSON.parse(ConfigMgr.GetResolveIpList())["api.example.test"]
        o.firstInstallSet = ConfigMgr.isFirstInstall(1)
        o.firstInstall = ConfigMgr.isFirstInstall()
        r = o
    }
}
)",
                      QUrl());
    // Component.onCompleted runs inside create(), so the results are ready on return without an
    // event loop. The caller owns the returned object, and it is null if the QML failed to
    // compile.
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    const QVariantMap r = object->property("r").toMap();
    QCOMPARE(r.value("account").toString(), QString(R"({"userId":7})"));
    QCOMPARE(r.value("accountCleared").toString(), QString());
    const QVariantMap equip = r.value("equip").toMap();
    QCOMPARE(QStringList({ equip.value("mac").toString(), equip.value("camera").toString(),
                           equip.value("speaker").toString(), equip.value("microphone").toString() }),
             QStringList({ "AA:BB", "Cam", "Spk", "Mic" }));
    QCOMPARE(r.value("muteGuide").toInt(), 1);
    // Passing false is what puts a user on the list, and the comparison depends on order.
    QCOMPARE(r.value("muted").toList(), QVariantList({ 5, 8 }));
    QCOMPARE(r.value("isMuted").toBool(), true);
    // User 9 was set to true, so only user 6 is listed.
    QCOMPARE(r.value("videoOff").toList(), QVariantList({ 6 }));
    QCOMPARE(r.value("isVideoOff").toBool(), true);
    QCOMPARE(r.value("lowDevice").toBool(), true);
    QCOMPARE(r.value("playCount").toInt(), 6);
    QCOMPARE(r.value("playedBefore").toBool(), false);
    QCOMPARE(r.value("played").toBool(), true);
    QCOMPARE(r.value("windowState").toInt(), 2);
    QCOMPARE(r.value("firstLogin").toBool(), true);
    QCOMPARE(r.value("firstLoginAfter").toBool(), false);
    // Called without an argument, SetFirstLogin turns the flag back to true, whereas
    // SetFirstReviewNavbar turns its own to false, as navbarAfter shows.
    QCOMPARE(r.value("firstLoginAgain").toBool(), true);
    QCOMPARE(r.value("animBefore").toBool(), false);
    QCOMPARE(r.value("anim").toBool(), true);
    QCOMPARE(r.value("page").toString(), QString("page 4"));
    QCOMPARE(r.value("navbar").toBool(), true);
    QCOMPARE(r.value("navbarAfter").toBool(), false);
    // The value exceeds the 32-bit range, so a narrowing to int on the way would show; it is below
    // 2^53, so a JavaScript number holds it exactly.
    QCOMPARE(r.value("adTime").toLongLong(), 1620000000123LL);
    QCOMPARE(r.value("adEnabled").toBool(), false);
    QCOMPARE(r.value("shadow").toBool(), true);
    QCOMPARE(r.value("resolve").toString(), QString("127.0.0.1"));
    QCOMPARE(r.value("firstInstallSet").toBool(), true);
    QCOMPARE(r.value("firstInstall").toBool(), true);

    // What QML set is what the file holds.
    QFile file(path);
    // The store is still alive here, so its values must already be on disk without waiting for its
    // destructor.
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject saved = QJsonDocument::fromJson(file.readAll()).object();
    QCOMPARE(saved.value("stage_animation").toObject().value("2-3").toBool(), true);
    QCOMPARE(saved.value("guide_video_played").toBool(), true);
    QCOMPARE(saved.value("window_state").toInt(), 2);
    QCOMPARE(saved.value("equip_camera").toString(), QString("Cam"));
    QCOMPARE(saved.value("resolveIpList").toObject().value("api.example.test").toString(),
             QString("127.0.0.1"));
}

// A core application is enough, since the script imports only QtQml and creates no window.
QTEST_GUILESS_MAIN(TestConfigMgrQml)
#include "tst_configmgr_qml.moc"
