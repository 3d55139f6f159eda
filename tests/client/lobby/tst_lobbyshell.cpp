// The lobby's QML shell under Qt Quick Test, offscreen, with recording
// stand-ins for the controllers and for the screens other parts provide.
#include "GrabKeep.h"
#include "LobbyMocks.h"

#include "BaseWindow/CFontConfig.h"
#include "BaseWindow/ExternalImageProvider.h"
#include "BaseWindow/WindowContext.h"
#include "BaseWindow/WindowUrls.h"
#include "TovrelQmlResources.h"
#include "common/CConfigManager.h"

#include "VdApi.h"
#include "VdToolTipManager.h"

#include <QDir>
#include <QFileInfo>
#include <QQmlAbstractUrlInterceptor>
#include <QTemporaryDir>
#include <QtQuickTest>

namespace {
// Screens of the lobby that other parts of the client build come from the
// suite's stand-ins (stubs/<same path>), so the shell is tested on its own.
class StubInterceptor : public QQmlAbstractUrlInterceptor
{
public:
    // Redirects by folder: qrc:/qml/EquipView/A.qml becomes EquipView/A.qml under the stub
    // directory, or the shared Screen.qml if no such stub exists. Everything else comes back
    // unchanged.
    QUrl intercept(const QUrl &url, DataType type) override
    {
        // Scripts, qmldir files and plain URLs pass through, as do QML files from disk, so a
        // stub's own file URL is not redirected again.
        if (type != QmlFile || url.scheme() != QLatin1String("qrc"))
            return url;
        static const QStringList stubbed
            = { "AccountView/",   "AccountInfoView/", "EquipView/",  "NewUi/",
                "OutlineWindow/", "ClassTipsView/",   "GuideVideo/", "EvaluateView/" };
        const QString path = url.path();
        if (!path.startsWith(QLatin1String("/qml/")))
            return url;
        // Drops the five characters of "/qml/" so that the rest can be compared with the folder
        // prefixes.
        const QString relative = path.mid(5);
        for (const QString &prefix : stubbed) {
            if (!relative.startsWith(prefix))
                continue;
            QString stub = QStringLiteral(LOBBY_STUB_DIR "/") + relative;
            // Screens that need no special behaviour can do without a stub file of their own.
            if (!QFileInfo::exists(stub))
                stub = QStringLiteral(LOBBY_STUB_DIR "/Screen.qml");
            return QUrl::fromLocalFile(stub);
        }
        return url;
    }
};

// Gives each case a settings store of its own (the feature guide's marks).
class ConfigRig : public QObject
{
    Q_OBJECT
public:
    ConfigRig(QQmlEngine *engine, QTemporaryDir *dir)
        : QObject(engine)
        , m_engine(engine)
        , m_dir(dir)
    {
        // Publishes the first ConfigMgr at once, so the name exists before any test component
        // loads.
        fresh();
    }
    Q_INVOKABLE void fresh()
    {
        // Static because each engine gets a new rig while the directory is shared; a counter per
        // rig would start at config1.json again and pick up an earlier file's settings.
        static int files = 0;
        auto *config = new CConfigManager(m_dir->filePath(QStringLiteral("config%1.json").arg(++files)));
        // The previous store is not deleted here but lives until the engine goes, so QML objects
        // still holding it keep a valid pointer.
        config->setParent(m_engine);
        m_engine->rootContext()->setContextProperty(QStringLiteral("ConfigMgr"), config);
    }

private:
    QQmlEngine *m_engine;
    QTemporaryDir *m_dir;
};
} // namespace

class Setup : public QObject
{
    Q_OBJECT
public slots:
    // Qt Quick Test finds this slot and the next by name, so neither may be renamed. This one runs
    // once, before the first engine exists.
    void applicationAvailable() { initTovrelQmlResources(); }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        // Every test file gets a fresh engine and fresh stand-ins.
        auto *journal = new Journal(engine);
        // The engine does not own the interceptor. It must be set before the test file loads, or
        // the real screens would be resolved.
        engine->setUrlInterceptor(&m_interceptor);
        // The engine takes ownership of the provider, so it needs no parent.
        engine->addImageProvider(QStringLiteral("external"), new ExternalImageProvider(nullptr));
        WindowContext::registerTypes();
        auto *fonts = new CFontConfig(1.0);
        fonts->setParent(engine);
        QQmlContext *c = engine->rootContext();
        c->setContextProperty("Journal", journal);
        c->setContextProperty("MainView", new MockMainView(journal, engine));
        c->setContextProperty("AccountMgr", new MockAccountMgr(journal));
        c->setContextProperty("ClassMgr", new MockClassMgr(journal));
        c->setContextProperty("EquipMgr", new MockEquipMgr(journal));
        c->setContextProperty("OutlineWindow", new MockOutlineWindow(journal));
        c->setContextProperty("ArdmoorAccess", new MockArdmoorAccess(journal));
        c->setContextProperty("ClassroomDoorKeeper", new MockDoorKeeper(journal));
        // The rig's constructor also sets ConfigMgr, which is why that name is missing from this
        // list.
        c->setContextProperty("ConfigRig", new ConfigRig(engine, &m_dir));
        // Where the look suite keeps its grabs (TOVREL_GRAB_DIR; none: not kept).
        c->setContextProperty("GrabDir", GrabKeep::folder());
        // Defined as null so that QML reading the name gets null instead of a ReferenceError.
        c->setContextProperty("GlobalLanguage", nullptr);
        c->setContextProperty("ResourceUrl", getResourceUrl());
        c->setContextProperty("ResourceLocal", getResourceUrl());
        c->setContextProperty("AppPath", QStringLiteral(LOBBY_APP_DIR "/"));
        c->setContextProperty("FontConfig", fonts);
        c->setContextProperty("VdApi", new VdApi(engine));
        c->setContextProperty("ToolTipManager", new VdToolTipManager(engine));
        // Only the starting value; MockMainView::setZoom replaces it in this same root context.
        c->setContextProperty("Zoom", 1.0);
        c->setContextProperty("BaseZoom", true);
        c->setContextProperty("OutlineUrl", getResourceUrl() + "Outline/");
        // The mocks take no parent in their constructors, so they are handed to the engine here
        // and die with it. Each name must have been set above: an unknown one would give a null
        // pointer to call setParent on. A new mock therefore needs a line in both places.
        for (QObject *mock : { c->contextProperty("MainView").value<QObject *>(),
                               c->contextProperty("AccountMgr").value<QObject *>(),
                               c->contextProperty("ClassMgr").value<QObject *>(),
                               c->contextProperty("EquipMgr").value<QObject *>(),
                               c->contextProperty("OutlineWindow").value<QObject *>(),
                               c->contextProperty("ArdmoorAccess").value<QObject *>(),
                               c->contextProperty("ClassroomDoorKeeper").value<QObject *>() })
            mock->setParent(engine);
    }

private:
    // Keeps no state of its own, so one instance can serve the engines of all test files; as a
    // member of Setup it outlives them.
    StubInterceptor m_interceptor;
    // Shared by the rigs of all engines and removed with its settings files when Setup is
    // destroyed.
    QTemporaryDir m_dir;
};

QUICK_TEST_MAIN_WITH_SETUP(lobbyshell, Setup)
#include "tst_lobbyshell.moc"
