#pragma once

#include "VdGlobal.h"

#include <QObject>
#include <QString>
#include <QUrl>

class QQmlContext;
class QQmlEngine;
class QQuickItem;
class QWindow;
class VdApi;
class VdBaseWindow;
class VdQuickMenu;
class VdToolTipManager;

// The program's one QML engine and the factory of windows and objects made
// from QML files. Publishes "VdApi", "VdApplication" and "ToolTipManager" to
// every QML file and registers the library's QML types. Created by the
// application object; GUI thread only.
class VDGUI_EXPORT VdCreator5 : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString version READ version CONSTANT)
public:
    explicit VdCreator5(QObject *parent = nullptr);
    ~VdCreator5() override;

    static VdCreator5 *instance();
    QQmlEngine *vdGlobalEngine() const { return m_engine; }
    bool isPlatformSupportAlphaChannel() const { return m_supportAlpha; }

    // A child of the root context; the caller owns it.
    QQmlContext *createContext();
    // The root must be a BaseWindow; parentWindow is not used.
    VdBaseWindow *createWindowFromQML(const QUrl &url, QQmlContext *context, QWindow *parentWindow);
    QObject *createObjectFromQml(const QUrl &url);
    QQuickItem *createObjectFromQmlWidthContext(const QUrl &url, QQmlContext *context);
    // The root must be a VdMenu; it gets the Qt parent.
    VdQuickMenu *createMenuFromQML(const QUrl &url, QQmlContext *context, QObject *parent);
    // The nearest BaseWindow among the item's ancestors, from its parent up.
    static VdBaseWindow *getBaseWindowFromItem(QQuickItem *item);
    QString version() const;

private:
    VdApi *m_api = nullptr;
    QQmlEngine *m_engine = nullptr;
    VdToolTipManager *m_toolTipManager = nullptr;
    bool m_supportAlpha = false;
};
