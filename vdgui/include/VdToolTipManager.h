#pragma once

#include "VdGlobal.h"

#include <QMap>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTimer>

class QQuickItem;
class QWindow;

// Shows tooltips of QML items in a top-level window of their own, so that a
// tip may reach beyond the edges of the item's window. QML registers pairs
// (attached item, tip item); a hover on the attached item shows the tip item
// after the pair's interval, below the item or at the mouse pointer.
// GUI thread only.
class VDGUI_EXPORT VdToolTipManager : public QObject
{
    Q_OBJECT
public:
    explicit VdToolTipManager(QObject *parent = nullptr);
    ~VdToolTipManager() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // The tip window; null before the first registration.
    QWindow *tipWindow() const { return m_tipWindow; }

public slots:
    void addToolTip(QQuickItem *attachedItem, QQuickItem *tipItem, QPoint offset, QString anchor,
                    int interval);
    void addToolTip(QQuickItem *attachedItem, QQuickItem *tipItem, QPoint offset, QString anchor);
    void addToolTip(QQuickItem *attachedItem, QQuickItem *tipItem, QPoint offset);
    void addToolTip(QQuickItem *attachedItem, QQuickItem *tipItem);
    void onItemDestroyed(QObject *obj);
    void showToolTip();
    void hideToolTip();
    void onTipWindowVisibleChanged(bool b);
    void onTipItemVisibleChanged();
    void onTipItemWidthChanged();
    void onTipItemHeightChanged();

private:
    struct TipRecord
    {
        // Guarded: a tip item may go before its attached item.
        QPointer<QQuickItem> tipItem;
        QString anchor;
        QPoint offset;
        int interval = 1000;
    };

    void createTipWindow();
    void onTipItemDestroyed(QObject *obj);
    // The record of currentItem with a live tip item, or null.
    TipRecord *currentRecord();
    QQuickItem *tipParentItem() const;

    QMap<QQuickItem *, TipRecord> m_tipRecords;
    QWindow *m_tipWindow = nullptr;
    QTimer m_showTimer;
    QQuickItem *m_currentItem = nullptr;
    QQuickItem *m_rootItem = nullptr;
    bool m_layered = false;
};
