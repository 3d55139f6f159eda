/*
 * Builds a native QMenu from a tree of actions declared in QML and shows it, either without
 * blocking (popup, popupAt) or until it closes (exec, execAt). Each opening goes through openNew,
 * which creates a fresh QMenu and has createSubMenu copy the declared items into it, nested menus
 * included. The style properties are turned into one style sheet by prepareMenuStyle, with
 * VdMenuStyle::fill inserting the values. The private object's guarded menu pointer links the
 * calls: while it is set, further openings are ignored. Clicks travel back from each QAction to
 * the declared action it was made from.
 */
#include "VdQuickMenu.h"

#include "VdApi.h"
#include "VdApplication.h"
#include "VdQuickMenuPrivate.h"
#include "vdImageProvider.h"

#include <QCursor>
#include <QDebug>
#include <QFileInfo>
#include <QMenu>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWindow>

namespace VdMenuStyle {
// A percent sign whose number names no value is copied as it stands. With 7 values, "%0" and "%9"
// stay unchanged, while "%15" becomes value 1 followed by the character 5.
QString fill(const QString &tmpl, const QStringList &values)
{
    QString out;
    out.reserve(tmpl.size() * 2);
    for (int i = 0; i < tmpl.size(); ++i) {
        const QChar c = tmpl.at(i);
        if (c != QLatin1Char('%') || i + 1 >= tmpl.size() || !tmpl.at(i + 1).isDigit()) {
            out += c;
            continue;
        }
        // The longest number that names a value: "%15" is value 15, not 1.
        int number = tmpl.at(i + 1).digitValue();
        int length = 1;
        if (i + 2 < tmpl.size() && tmpl.at(i + 2).isDigit()) {
            const int two = number * 10 + tmpl.at(i + 2).digitValue();
            // Two digits count only if there are that many values; otherwise the second digit is
            // ordinary text.
            if (two <= values.size()) {
                number = two;
                length = 2;
            }
        }
        if (number >= 1 && number <= values.size()) {
            out += values.at(number - 1);
            // Skips the digits; the loop's own increment skips the percent sign.
            i += length;
        } else {
            // Only the percent sign is written here; the digits follow as plain characters in the
            // next rounds.
            out += c;
        }
    }
    return out;
}
} // namespace VdMenuStyle

namespace {
// Null when there is no application instance, so callers must test the result.
vdImageProvider *provider()
{
    VdApplication *app = VdApplication::instance();
    return app ? app->imageProvider().data() : nullptr;
}

// A path from QML, with the skin fall-back of the image provider.
QString resolveImage(const QString &url)
{
    QString path = VdApi::qmlResToNativePath(url);
    // The provider is asked only for a path that does not exist; an existing file is used directly
    // and an empty path stays empty.
    if (!path.isEmpty() && !QFileInfo::exists(path)) {
        if (vdImageProvider *p = provider())
            path = p->getAvailableImagePath(path);
    }
    return path;
}

// The four list functions get the private object through list->data. It must be the
// VdQuickMenuPrivate pointer that actions() passes in, since the void pointer is cast back to
// exactly that type.
void appendAction(QQmlListProperty<VdQuickMenuAction> *list, VdQuickMenuAction *action)
{
    static_cast<VdQuickMenuPrivate *>(list->data)->actions.append(action);
}
int countActions(QQmlListProperty<VdQuickMenuAction> *list)
{
    return static_cast<VdQuickMenuPrivate *>(list->data)->actions.size();
}
VdQuickMenuAction *actionAt(QQmlListProperty<VdQuickMenuAction> *list, int index)
{
    // value() gives null for an index outside the list, where at() would assert.
    return static_cast<VdQuickMenuPrivate *>(list->data)->actions.value(index);
}
void clearActions(QQmlListProperty<VdQuickMenuAction> *list)
{
    // Empties the list without deleting the actions.
    static_cast<VdQuickMenuPrivate *>(list->data)->actions.clear();
}
} // namespace

// Hands the larger private object to the base class, which stores and later deletes it; d_func
// relies on d_ptr having this type. The border, padding and margin defaults are strings of four
// comma-separated numbers, the form prepareMenuStyle demands.
VdQuickMenu::VdQuickMenu(QObject *parent)
    : VdQuickMenuAction(new VdQuickMenuPrivate(this), parent)
    , m_itemFontFamily(QStringLiteral("宋体"))
    , m_frameBorder(QStringLiteral("0,0,0,0"))
    , m_menuPadding(QStringLiteral("0,0,0,0"))
    , m_itemPadding(QStringLiteral("0,0,0,0"))
    , m_itemNormalbkColor(QStringLiteral("transparent"))
    , m_itemSelectbkColor(QStringLiteral("#ffffff"))
    , m_itemTextNormalColor(QStringLiteral("#ffffff"))
    , m_itemTextSelectColor(QStringLiteral("#000000"))
    , m_iconPadding(QStringLiteral("0,0,0,0"))
    , m_separatorColor(QStringLiteral("#aeaeae"))
    , m_separatorMargin(QStringLiteral("5,5,5,5"))
{
}

VdQuickMenu::~VdQuickMenu() = default;

VdQuickMenuPrivate *VdQuickMenu::d_func() const
{
    return static_cast<VdQuickMenuPrivate *>(d_ptr);
}

QQmlListProperty<VdQuickMenuAction> VdQuickMenu::actions()
{
    return QQmlListProperty<VdQuickMenuAction>(this, d_func(), &appendAction, &countActions, &actionAt,
                                               &clearActions);
}

// Returns the live list by reference, so changes to it affect the next menu that is opened.
QList<VdQuickMenuAction *> &VdQuickMenu::_actions()
{
    return d_func()->actions;
}

// Null when no menu is open; the guarded pointer also clears itself when the QMenu is deleted.
QMenu *VdQuickMenu::_menu() const
{
    return d_func()->menu.data();
}

// Generates a setter that stores the value, notifies even if it is unchanged, and marks the style
// as custom. Nothing here takes that mark away again.
#define VD_STYLE_SETTER(setter, member, signal, custom)                                                      \
    void VdQuickMenu::setter(const QString &value)                                                           \
    {                                                                                                        \
        member = value;                                                                                      \
        m_customStyle = m_customStyle || (custom);                                                           \
        emit signal();                                                                                       \
    }

VD_STYLE_SETTER(setBackgroundimage, m_backgroundImage, backgroundImageChanged, true)
VD_STYLE_SETTER(setImageBorder, m_imageBorder, imageBorderChanged, true)
VD_STYLE_SETTER(setItemfontfamily, m_itemFontFamily, itemFontFamilyChanged, true)
VD_STYLE_SETTER(setFrameborder, m_frameBorder, frameBorderChanged, true)
VD_STYLE_SETTER(setMenupadding, m_menuPadding, menuPaddingChanged, true)
VD_STYLE_SETTER(setItempadding, m_itemPadding, itemPaddingChanged, true)
VD_STYLE_SETTER(setItemnormalbkcolor, m_itemNormalbkColor, itemNormalbkColorChanged, true)
VD_STYLE_SETTER(setItemselectbkcolor, m_itemSelectbkColor, itemSelectbkColorChanged, true)
VD_STYLE_SETTER(setItemtextnormalcolor, m_itemTextNormalColor, itemTextNormalColorChanged, true)
VD_STYLE_SETTER(setItemtextselectcolor, m_itemTextSelectColor, itemTextSelectColorChanged, true)
VD_STYLE_SETTER(setIconpadding, m_iconPadding, iconPaddingChanged, true)
VD_STYLE_SETTER(setSeparatorcolor, m_separatorColor, separatorColorChanged, true)
VD_STYLE_SETTER(setSeparatormargin, m_separatorMargin, separatorMarginChanged, true)
#undef VD_STYLE_SETTER

void VdQuickMenu::setItemFontPixelSize(int value)
{
    // Leaves m_customStyle alone: a font size by itself does not switch on the style sheet, but is
    // used once another style property has done so.
    m_itemFontPixelSize = value;
    emit itemFontPixelSizeChanged();
}

void VdQuickMenu::setItemheight(const int &value)
{
    m_itemHeight = value;
    m_customStyle = true;
    emit itemHeightChanged();
}

void VdQuickMenu::setSeparatorheight(const int &value)
{
    m_separatorHeight = value;
    m_customStyle = true;
    emit separatorHeightChanged();
}

// Applies the style properties to one QMenu. Without a custom style the menu keeps its native
// look. It must run before the menu is shown, because changing window flags hides a visible
// widget.
void VdQuickMenu::prepareMenuStyle(QMenu *menu)
{
    if (!m_customStyle)
        return;
    const QStringList f = m_frameBorder.split(QLatin1Char(','));
    const QStringList m = m_menuPadding.split(QLatin1Char(','));
    const QStringList i = m_itemPadding.split(QLatin1Char(','));
    const QStringList c = m_iconPadding.split(QLatin1Char(','));
    const QStringList s = m_separatorMargin.split(QLatin1Char(','));
    // Each list must supply exactly four values, because the placeholders below are numbered by
    // position and a missing value would shift all that follow. The check comes before the first
    // change to the menu, so a malformed string leaves it wholly unstyled.
    for (const QStringList *parts : { &f, &m, &i, &c, &s }) {
        if (parts->size() != 4) {
            qDebug() << "VdQuickMenu::prepareMenuStyle"
                     << "style param not correct!";
            return;
        }
    }
    // The shadow goes for this menu only, not for every menu of the program.
    menu->setWindowFlags(menu->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    // Lets whatever lies behind the menu show through where the style sheet paints nothing, such
    // as transparent parts of the border image.
    menu->setAttribute(Qt::WA_TranslucentBackground);
    const QString background = VdApi::qmlResToNativePath(resolveImage(m_backgroundImage));

    // Value 1 is the image, 2 to 5 the border slices, 6 to 9 the border widths, 10 to 13 the
    // padding, 14 the font family and 15 its size. The frame border is passed twice on purpose:
    // "4,5,6,7" gives slices 4 5 6 7 and widths 4px 5px 6px 7px.
    const QString menuStyle = VdMenuStyle::fill(
        QStringLiteral(
            "QMenu {background-color: transparent; font-family:\"%14\"; font-size: %15px;  border-image: "
            "url(\"%1\") %2 %3 %4 %5 stretch stretch; border-width: %6px %7px %8px %9px; padding: %10 "
            "%11 %12 %13 }"),
        QStringList { background } + f + f + m
            + QStringList { m_itemFontFamily, QString::number(m_itemFontPixelSize) });
    // The four paddings come first, then height as value 5, text colour as 6 and background as 7,
    // although the template uses 7 first.
    const QString itemStyle = VdMenuStyle::fill(
        QStringLiteral(
            "QMenu::item {background-color: %7; padding: %1px %2px %3px %4px; height:%5px; border-width: "
            "0px 0px 0px 0px; color:%6}"),
        i + QStringList { QString::number(m_itemHeight), m_itemTextNormalColor, m_itemNormalbkColor });
    const QString selectedStyle = VdMenuStyle::fill(
        QStringLiteral("QMenu::item:selected:enabled { background-color:%1;color:%2; border: null;}"),
        { m_itemSelectbkColor, m_itemTextSelectColor });
    const QString iconStyle
        = VdMenuStyle::fill(QStringLiteral("QMenu::icon{ padding: %1px %2px %3px %4px; }"), c);
    // Height and colour come first here, so the margins are values 3 to 6.
    const QString separatorStyle = VdMenuStyle::fill(
        QStringLiteral("QMenu::separator{ height:%1px; background-color:%2; margin:%3px %4px %5px "
                       "%6px; }"),
        QStringList { QString::number(m_separatorHeight), m_separatorColor } + s);
    menu->setStyleSheet(menuStyle + itemStyle + selectedStyle + iconStyle + separatorStyle);
}

// Fills menu from the declared actions and calls itself for nested menus. Nested levels get the
// style of the outermost menu, since the recursion stays on this object. The values are copied
// once, at opening.
void VdQuickMenu::createSubMenu(QMenu *menu, const QList<VdQuickMenuAction *> &actions)
{
    prepareMenuStyle(menu);
    for (VdQuickMenuAction *declared : actions) {
        if (!declared)
            continue;
        // Must be tested before the plain case: a nested menu is itself a VdQuickMenuAction and
        // would otherwise become an ordinary item.
        if (auto *nested = qobject_cast<VdQuickMenu *>(declared)) {
            QMenu *sub
                = menu->addMenu(QIcon(VdApi::qmlResourcePathToGuiPath(nested->icon())), nested->text());
            createSubMenu(sub, nested->_actions());
            sub->menuAction()->setVisible(nested->isVisible());
            sub->menuAction()->setEnabled(nested->enabled());
            continue;
        }
        // The menu is the parent, so the action goes when the menu is deleted.
        auto *action = new QAction(menu);
        action->setEnabled(declared->enabled());
        action->setSeparator(declared->isSeparator());
        // Comes before setChecked, because a checked state takes effect only on a checkable
        // action.
        action->setCheckable(declared->isCheckable());
        action->setChecked(declared->isChecked());
        action->setVisible(declared->isVisible());
        action->setText(declared->text());
        const QString icon = resolveImage(declared->icon());
        if (!icon.isEmpty())
            action->setIcon(QIcon(VdApi::qmlResourcePathToGuiPath(icon)));
        // Passes the click on to the declared action, which updates its own state and tells QML.
        connect(action, SIGNAL(triggered(bool)), declared, SLOT(on_qaction_triggered(bool)));
        menu->addAction(action);
    }
}

// Creates and fills the menu, or returns null while an earlier one still exists, which the callers
// treat as nothing to do. The caller must show the menu and see to its deletion.
QMenu *VdQuickMenu::openNew()
{
    if (d_func()->menu)
        return nullptr;
    auto *menu = new QMenu;
    d_func()->menu = menu;
    createSubMenu(menu, _actions());
    return menu;
}

// The global position of the item's lower left corner, so that the menu opens beneath it. An item
// that is null or in no window gives the cursor position.
QPoint VdQuickMenu::itemPosition(QQuickItem *item, bool *found)
{
    *found = false;
    if (!item || !item->window())
        return QCursor::pos();
    *found = true;
    return VdApi::mapToGlobal(item, QPoint(0, int(item->height())));
}

// Shows the menu and returns at once; the menu deletes itself after hiding.
void VdQuickMenu::showPopup(QMenu *menu, const QPoint &pos)
{
    // Deletion is deferred to the event loop, so the menu and its actions outlive the handling of
    // the click that closed it.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    connect(menu, &QObject::destroyed, this, &VdQuickMenu::menuClosed);
    menu->popup(pos);
    menu->raise();
    // Brought to the foreground: the window takes the focus.
    if (QWindow *handle = menu->windowHandle())
        handle->requestActivate();
}

// Shows the menu and blocks in a nested event loop until it closes.
void VdQuickMenu::runExec(QMenu *menu, const QPoint &pos)
{
    connect(menu, &QObject::destroyed, this, &VdQuickMenu::menuClosed);
    // Forces the native window into being; before that windowHandle() may be null and there would
    // be nothing to activate.
    menu->winId();
    if (QWindow *handle = menu->windowHandle())
        handle->requestActivate();
    menu->exec(pos);
    menu->deleteLater();
    // The deletion is still pending here. Clearing the pointer now lets the next openNew succeed
    // without waiting for it.
    d_func()->menu.clear();
}

void VdQuickMenu::popup()
{
    if (QMenu *menu = openNew())
        showPopup(menu, QCursor::pos());
}

void VdQuickMenu::popupAt(QQuickItem *item, int offsetX, int offsetY)
{
    QMenu *menu = openNew();
    if (!menu)
        return;
    bool found = false;
    // The offset is added to the cursor position too when the item cannot be used.
    const QPoint pos = itemPosition(item, &found) + QPoint(offsetX, offsetY);
    showPopup(menu, pos);
}

void VdQuickMenu::exec()
{
    if (QMenu *menu = openNew())
        runExec(menu, QCursor::pos());
}

void VdQuickMenu::execAt(QQuickItem *item)
{
    QMenu *menu = openNew();
    if (!menu)
        return;
    bool found = false;
    runExec(menu, itemPosition(item, &found));
}
