// Qt Quick Test runner of the classroom views' QML that no view class of
// ours hosts: the lobby's class tip overlay and the lesson rating screen as
// the lobby pushes it, with the rating rules of its script. The set-up
// publishes what a client window gives its QML (font table, image provider,
// Zoom, ResourceUrl, GlobalLanguage on the shipped translation); the class
// manager, the door keeper and the lesson list models are the suite's
// stand-ins, registered as QML types (ClassViewStubs).
#include "BaseWindow/CFontConfig.h"
#include "BaseWindow/ExternalImageProvider.h"
#include "BaseWindow/WindowContext.h"
#include "ClassViewStandIns.h"
#include "GrabKeep.h"
#include "TovrelQmlResources.h"
#include "common/CGlobalLanguage.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml>
#include <QtQuickTest>

class Setup : public QObject
{
    Q_OBJECT
public:
    Setup()
    {
        // The font rule must be in place before the application object exists.
        if (qEnvironmentVariableIsEmpty("FONTCONFIG_FILE"))
            qputenv("FONTCONFIG_FILE", QByteArray(TOVREL_FONTCONFIG_FILE));
        if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
            qputenv("QT_QUICK_BACKEND", "software");
    }

public slots:
    void applicationAvailable()
    {
        initTovrelQmlResources();
        WindowContext::registerTypes();
        qmlRegisterType<StandInClassManager>("ClassViewStubs", 1, 0, "StubClassManager");
        qmlRegisterType<StandInDoorKeeper>("ClassViewStubs", 1, 0, "StubDoorKeeper");
        qmlRegisterType<StandInListModel>("ClassViewStubs", 1, 0, "StubListModel");
        CGlobalLanguage::installTranslation(1);
        m_language = new CGlobalLanguage;
        m_fontConfig = new CFontConfig(1.0);
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImageProvider(QStringLiteral("external"), new ExternalImageProvider(nullptr));
        QQmlContext *context = engine->rootContext();
        context->setContextProperty(QStringLiteral("FontConfig"), m_fontConfig);
        context->setContextProperty(QStringLiteral("GlobalLanguage"), m_language);
        context->setContextProperty(QStringLiteral("Zoom"), 1.0);
        context->setContextProperty(QStringLiteral("ResourceUrl"), QStringLiteral("image://external/:Res/"));
        const QString shots = GrabKeep::folder();
        context->setContextProperty(QStringLiteral("ShotFolder"), shots.isEmpty() ? m_dir.path() : shots);
    }

    void cleanupTestCase()
    {
        delete m_fontConfig;
        delete m_language;
    }

private:
    QTemporaryDir m_dir;
    CGlobalLanguage *m_language = nullptr;
    CFontConfig *m_fontConfig = nullptr;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_classviews_qml, Setup)

#include "tst_classviews_qml.moc"
