// The tile views under Qt Quick Test with stand-ins of their context objects:
// the tile (RoleView / RoleIconView) records the calls and holds a window
// position; the class window holds the two interaction modes.
#include "TovrelQmlResources.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

// The tile as its view sees it.
class TileStandIn : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int x READ x WRITE setX NOTIFY geometryChanged)
    Q_PROPERTY(int y READ y WRITE setY NOTIFY geometryChanged)
    Q_PROPERTY(int width MEMBER m_width NOTIFY geometryChanged)
    Q_PROPERTY(int height MEMBER m_height NOTIFY geometryChanged)
    Q_PROPERTY(int areaWidth MEMBER m_areaWidth)
    Q_PROPERTY(int areaHeight MEMBER m_areaHeight)
    Q_PROPERTY(QStringList calls MEMBER m_calls NOTIFY callsChanged)
public:
    int x() const { return m_x; }
    int y() const { return m_y; }
    // Both the property's WRITE function and an invokable, so QML can assign x or call setX(), and
    // either way the views' bindings on the geometry are told.
    Q_INVOKABLE void setX(int x)
    {
        m_x = x;
        emit geometryChanged();
    }
    Q_INVOKABLE void setY(int y)
    {
        m_y = y;
        emit geometryChanged();
    }
    // The size of the area comes from areaWidth and areaHeight, which have no NOTIFY signal: a
    // test that changes them has to make the view call these functions again.
    Q_INVOKABLE int parentwidth() { return m_areaWidth; }
    Q_INVOKABLE int parentheight() { return m_areaHeight; }
    Q_INVOKABLE void windowDraged() { record("windowDraged"); }
    // The argument becomes part of the recorded text, so that comparing calls also checks which
    // value the view passed.
    Q_INVOKABLE void windowMoved(bool moved) { record(moved ? "windowMoved(true)" : "windowMoved(false)"); }
    Q_INVOKABLE void onBtnSetAudioEnable() { record("onBtnSetAudioEnable"); }
    Q_INVOKABLE void onVideoBtnClicked() { record("onVideoBtnClicked"); }
    Q_INVOKABLE void onBtnSetPenEnable() { record("onBtnSetPenEnable"); }
    Q_INVOKABLE void onBtnAddTrophy() { record("onBtnAddTrophy"); }
    Q_INVOKABLE void clear()
    {
        // Emptying the list in place bypasses the property system, so the signal has to be sent by
        // hand or bindings on calls would keep the old list.
        m_calls.clear();
        emit callsChanged();
    }
signals:
    void geometryChanged();
    void callsChanged();

private:
    void record(const QString &call)
    {
        m_calls << call;
        emit callsChanged();
    }
    // The start position lies inside the area: 300 + 260 = 560 of 1440 across, 610 + 180 = 790 of
    // 810 down.
    int m_x = 300;
    int m_y = 610;
    int m_width = 260;
    int m_height = 180;
    int m_areaWidth = 1440;
    int m_areaHeight = 810;
    QStringList m_calls;
};

// Both modes share one signal, which the property system sends when QML writes a different value
// to either.
class ClassWindowStandIn : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int interactiveMode MEMBER m_interactiveMode NOTIFY changed)
    Q_PROPERTY(int videoInteractiveMode MEMBER m_videoInteractiveMode NOTIFY changed)
signals:
    void changed();

private:
    int m_interactiveMode = 0;
    int m_videoInteractiveMode = 0;
};

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        initTovrelQmlResources();
        QQmlContext *context = engine->rootContext();
        context->setContextProperty("ResourceUrl", QStringLiteral("qrc:/Res/"));
        context->setContextProperty("Zoom", 1.0);
        context->setContextProperty("RoleView", &m_tile);
        context->setContextProperty("RoleIconView", &m_iconTile);
        context->setContextProperty("ClassWindow", &m_window);
    }

private:
    TileStandIn m_tile;
    TileStandIn m_iconTile;
    ClassWindowStandIn m_window;
};

QUICK_TEST_MAIN_WITH_SETUP(roleqml, Setup)
#include "tst_roleqml.moc"
