/*
 * Shows the tips of many items in one shared window. addToolTip stores a record per attached item
 * and filters its events; hovering makes the item current and starts a timer, whose timeout moves
 * the tip item into the window, places it and shows it. Leaving the item, pressing a mouse button
 * or the tip turning invisible hides it again. m_currentItem ties these steps together, as the
 * slots reach the tip through its record. The window is created by the first addToolTip and is one
 * of two classes; m_layered tells which.
 */
#include "VdToolTipManager.h"

#include "QLayerWindow.h"
#include "VdApi.h"

#ifndef VDGUI_SHARED_COPY
#include "VdApplication.h"
#endif

#include <QCursor>
#include <QEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace {
// Tool tip, frameless, stays on top: the library's and the updater's copy.
constexpr Qt::WindowFlags kFramelessTipFlags = Qt::WindowFlags(0x4080D);
// The client's copy: tool tip and stays on top, without the frameless flag.
constexpr Qt::WindowFlags kClientTipFlags = Qt::WindowFlags(0x4000D);
} // namespace

VdToolTipManager::VdToolTipManager(QObject *parent)
    : QObject(parent)
{
    // Single shot, so one hover opens the tip at most once. The interval is only a starting value:
    // each hover sets the one from its record.
    m_showTimer.setSingleShot(true);
    m_showTimer.setInterval(1000);
    connect(&m_showTimer, &QTimer::timeout, this, &VdToolTipManager::showToolTip);
}

VdToolTipManager::~VdToolTipManager()
{
    // Tip items shown at this moment are only unparented by the window's end.
    delete m_tipWindow;
    // A visual parent does not own its children, so deleting a plain window leaves the root item
    // alive and it needs its own delete.
    delete m_rootItem;
}

void VdToolTipManager::addToolTip(QQuickItem *attachedItem, QQuickItem *tipItem, QPoint offset,
                                  QString anchor, int interval)
{
    if (!m_tipWindow)
        createTipWindow();
    if (!attachedItem || !tipItem)
        return;
    // Without this the item gets no hover events, and the filter would have nothing to start the
    // timer from.
    attachedItem->setAcceptHoverEvents(true);
    attachedItem->installEventFilter(this);
    // Unique connections let the same item be passed again without its slots running twice.
    connect(attachedItem, &QObject::destroyed, this, &VdToolTipManager::onItemDestroyed,
            Qt::UniqueConnection);

    connect(tipItem, &QQuickItem::visibleChanged, this, &VdToolTipManager::onTipItemVisibleChanged,
            Qt::UniqueConnection);
    connect(tipItem, &QQuickItem::widthChanged, this, &VdToolTipManager::onTipItemWidthChanged,
            Qt::UniqueConnection);
    connect(tipItem, &QQuickItem::heightChanged, this, &VdToolTipManager::onTipItemHeightChanged,
            Qt::UniqueConnection);
    connect(tipItem, &QObject::destroyed, this, &VdToolTipManager::onTipItemDestroyed, Qt::UniqueConnection);
    // Detached, the tip is not drawn where it was declared; showToolTip gives it a parent when it
    // is due.
    tipItem->setParentItem(nullptr);

    // A second call for the same attached item overwrites its record, so an item has one tip at a
    // time.
    TipRecord &record = m_tipRecords[attachedItem];
    record.tipItem = tipItem;
    record.anchor = anchor;
    record.offset = offset;
    record.interval = interval;
}

void VdToolTipManager::addToolTip(QQuickItem *attachedItem, QQuickItem *tipItem, QPoint offset,
                                  QString anchor)
{
    addToolTip(attachedItem, tipItem, offset, anchor, 1000);
}

void VdToolTipManager::addToolTip(QQuickItem *attachedItem, QQuickItem *tipItem, QPoint offset)
{
    addToolTip(attachedItem, tipItem, offset, QStringLiteral("Item"), 1000);
}

// The defaults are no offset, a place below the item and a delay of 1000 ms. Any anchor other than
// "Mouse" is treated like "Item".
void VdToolTipManager::addToolTip(QQuickItem *attachedItem, QQuickItem *tipItem)
{
    addToolTip(attachedItem, tipItem, QPoint(0, 0), QStringLiteral("Item"), 1000);
}

void VdToolTipManager::onItemDestroyed(QObject *obj)
{
    // The item is past its QQuickItem part here: its address is only looked
    // up, never used as an item (a static_cast would be undefined).
    auto it = m_tipRecords.find(reinterpret_cast<QQuickItem *>(obj));
    if (m_currentItem == obj) {
        // Its tip goes too: nothing could hide a tip left shown afterwards.
        if (it != m_tipRecords.end() && it->tipItem)
            it->tipItem->setParentItem(nullptr);
        m_currentItem = nullptr;
        m_showTimer.stop();
        if (m_tipWindow)
            m_tipWindow->hide();
    }
    // Erased last, because the tip item above is reached through this iterator.
    if (it != m_tipRecords.end())
        m_tipRecords.erase(it);
}

void VdToolTipManager::onTipItemDestroyed(QObject *)
{
    // The guarded pointer of the destroyed tip item is null by now.
    bool wasShown = false;
    // Several attached items may share one tip, so the whole table is swept and each record whose
    // tip is gone is dropped.
    for (auto it = m_tipRecords.begin(); it != m_tipRecords.end();) {
        if (it->tipItem.isNull()) {
            wasShown = wasShown || it.key() == m_currentItem;
            it = m_tipRecords.erase(it);
        } else {
            ++it;
        }
    }
    if (wasShown) {
        m_currentItem = nullptr;
        m_showTimer.stop();
        if (m_tipWindow)
            m_tipWindow->hide();
    }
}

// Null when no item is current, when it has no record or when its tip is gone. The result points
// into m_tipRecords, so use it before records are added or erased.
VdToolTipManager::TipRecord *VdToolTipManager::currentRecord()
{
    auto it = m_tipRecords.find(m_currentItem);
    if (it == m_tipRecords.end() || it->tipItem.isNull())
        return nullptr;
    return &it.value();
}

// The window must exist already; showToolTip checks that first. m_layered has to match the class
// created, or the cast is undefined.
QQuickItem *VdToolTipManager::tipParentItem() const
{
    if (m_layered)
        return static_cast<QLayerWindow *>(m_tipWindow)->contentItem();
    return static_cast<QQuickWindow *>(m_tipWindow)->contentItem();
}

bool VdToolTipManager::eventFilter(QObject *watched, QEvent *event)
{
    QQuickItem *item = qobject_cast<QQuickItem *>(watched);
    switch (event->type()) {
    case QEvent::HoverEnter: {
        auto it = m_tipRecords.find(item);
        if (it == m_tipRecords.end())
            break;
        // Must come before the assignment below: it finds the old tip through m_currentItem, and
        // hiding a visible window clears that member through onTipWindowVisibleChanged, which
        // would lose the new item.
        hideToolTip();
        m_currentItem = item;
        m_showTimer.setInterval(it->interval);
        m_showTimer.start();
        break;
    }
    case QEvent::HoverLeave:
        if (!m_tipRecords.contains(item))
            break;
        // Once the tip is up it is hidden; before that, stopping the timer is enough to keep it
        // from appearing.
        if (m_tipWindow && m_tipWindow->isVisible() && item == m_currentItem)
            hideToolTip();
        else
            m_showTimer.stop();
        break;
    case QEvent::MouseButtonPress:
        hideToolTip();
        break;
    default:
        break;
    }
    // Events are only observed, so the item still handles its own hover and press.
    return false;
}

void VdToolTipManager::showToolTip()
{
    // Checked afresh, since the record or the tip may have gone while the timer ran. A detached
    // tip reports its own visible flag, so setting that to false suppresses it.
    TipRecord *record = currentRecord();
    if (!record || !record->tipItem->isVisible() || !m_tipWindow)
        return;
    QQuickItem *tip = record->tipItem;
    tip->setParentItem(tipParentItem());
    tip->update();

    QPoint pos;
    if (record->anchor == QLatin1String("Mouse")) {
        pos = QCursor::pos() + record->offset;
    } else {
        // The tip's top left corner goes to the item's bottom left corner plus the offset. An item
        // at global (100, 200), 30 high, with offset (0, 5) gives (100, 205) and then (100, 235).
        pos = VdApi::mapToGlobal(m_currentItem, QPoint(0, 0)) + record->offset;
        pos.setY(int(pos.y() + m_currentItem->height()));
    }
    const int w = int(tip->width());
    const int h = int(tip->height());
    if (m_layered)
        static_cast<QLayerWindow *>(m_tipWindow)->setGeometry(pos.x(), pos.y(), w, h);
    else
        m_tipWindow->setGeometry(pos.x(), pos.y(), w, h);
    m_tipWindow->show();
    m_tipWindow->raise();
}

void VdToolTipManager::hideToolTip()
{
    TipRecord *record = currentRecord();
    if (!record)
        return;
    // Hiding a visible window also clears m_currentItem through onTipWindowVisibleChanged; if the
    // window is hidden already, the item stays current and its timer can still find the record.
    record->tipItem->setParentItem(nullptr);
    if (m_tipWindow)
        m_tipWindow->hide();
}

void VdToolTipManager::onTipWindowVisibleChanged(bool b)
{
    if (b)
        return;
    TipRecord *record = currentRecord();
    if (!record)
        return;
    // Covers a window hidden by other means than hideToolTip; after hideToolTip the tip is
    // detached already and this changes nothing.
    record->tipItem->setParentItem(nullptr);
    m_currentItem = nullptr;
}

// Connected to every tip item, but only the current one's state counts.
void VdToolTipManager::onTipItemVisibleChanged()
{
    TipRecord *record = currentRecord();
    if (record && m_tipWindow && m_tipWindow->isVisible() && !record->tipItem->isVisible())
        hideToolTip();
}

// Follows a tip whose size changes while shown; before that, showToolTip reads the size itself.
// Fractions are cut off, so 120.7 becomes 120.
void VdToolTipManager::onTipItemWidthChanged()
{
    TipRecord *record = currentRecord();
    if (!record || !m_tipWindow || !m_tipWindow->isVisible())
        return;
    const QRect g = m_tipWindow->geometry();
    const int w = int(record->tipItem->width());
    if (m_layered)
        static_cast<QLayerWindow *>(m_tipWindow)->setGeometry(g.x(), g.y(), w, g.height());
    else
        m_tipWindow->setWidth(w);
}

// Position and width are kept, so the tip grows downwards.
void VdToolTipManager::onTipItemHeightChanged()
{
    TipRecord *record = currentRecord();
    if (!record || !m_tipWindow || !m_tipWindow->isVisible())
        return;
    const QRect g = m_tipWindow->geometry();
    const int h = int(record->tipItem->height());
    if (m_layered)
        static_cast<QLayerWindow *>(m_tipWindow)->setGeometry(g.x(), g.y(), g.width(), h);
    else
        m_tipWindow->setHeight(h);
}

void VdToolTipManager::createTipWindow()
{
    // The line for a debugger: Qt's debug output, which the client keeps in
    // its log (below its default threshold), never on the terminal.
    qDebug("VdToolTipManager::createTipWindow()");
    m_rootItem = new QQuickItem;
    m_rootItem->setVisible(true);

#if defined(VDGUI_UPDATER_COPY)
    const bool plainWindow = true;
    const Qt::WindowFlags flags = kFramelessTipFlags;
#elif defined(VDGUI_SHARED_COPY)
    const bool plainWindow = true;
    const Qt::WindowFlags flags = kClientTipFlags;
#else
    const bool plainWindow = VdApplication::isSupportAlphaChannel();
    const Qt::WindowFlags flags = kFramelessTipFlags;
#endif
    if (plainWindow) {
        // Has to precede the constructor, where the window takes its surface format. The setting
        // is global and also affects Quick windows created later.
        QQuickWindow::setDefaultAlphaBuffer(true);
        auto *window = new QQuickWindow;
        window->setColor(Qt::transparent);
        // Set before create(), so that the native window is made with these flags from the start.
        window->setFlags(flags);
        window->create();
        m_rootItem->setParentItem(window->contentItem());
        m_tipWindow = window;
    } else {
        auto *window = new QLayerWindow;
        window->setFlags(flags);
        window->create();
        window->attachItem(m_rootItem);
        m_tipWindow = window;
        m_layered = true;
    }
    connect(m_tipWindow, &QWindow::visibleChanged, this, &VdToolTipManager::onTipWindowVisibleChanged);
}
