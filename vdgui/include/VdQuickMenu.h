/*
 * Holds the entries and the look of a context menu between openings and offers the slots that open
 * it. The class is itself a VdQuickMenuAction, so one list type can hold plain entries and whole
 * menus, and nesting needs no second container. QML fills the list and the style values through
 * properties, and the popup and exec slots put them into a QMenu that lives for one opening. The
 * style values are members of this object, so they outlast the native menu and are there again for
 * the next one.
 */
#pragma once

#include "VdQuickMenuAction.h"

#include <QList>
#include <QPoint>
#include <QQmlListProperty>

class QMenu;
class QQuickItem;
class VdQuickMenuPrivate;

// A context menu declared in QML ("VdMenu" holding "VdMenuAction" and nested
// "VdMenu" elements). Each opening builds a native QMenu afresh, styled from
// the sixteen style properties once one of them (other than the font size)
// was set; the native menu is thrown away when it closes (menuClosed()).
// Openings are refused while a native menu exists. GUI thread only.
class VDGUI_EXPORT VdQuickMenu : public VdQuickMenuAction
{
    Q_OBJECT
    Q_CLASSINFO("DefaultProperty", "actions")
    Q_PROPERTY(QQmlListProperty<VdQuickMenuAction> actions READ actions)
    Q_PROPERTY(
        QString backgroundImage READ backgroundImage WRITE setBackgroundimage NOTIFY backgroundImageChanged)
    Q_PROPERTY(
        QString itemFontFamily READ itemFontFamily WRITE setItemfontfamily NOTIFY itemFontFamilyChanged)
    Q_PROPERTY(QString imageBorder READ imageBorder WRITE setImageBorder NOTIFY imageBorderChanged)
    Q_PROPERTY(QString frameBorder READ frameBorder WRITE setFrameborder NOTIFY frameBorderChanged)
    Q_PROPERTY(QString menuPadding READ menuPadding WRITE setMenupadding NOTIFY menuPaddingChanged)
    Q_PROPERTY(QString itemPadding READ itemPadding WRITE setItempadding NOTIFY itemPaddingChanged)
    Q_PROPERTY(int itemHeight READ itemHeight WRITE setItemheight NOTIFY itemHeightChanged)
    Q_PROPERTY(QString itemNormalbkColor READ itemNormalbkColor WRITE setItemnormalbkcolor NOTIFY
                   itemNormalbkColorChanged)
    Q_PROPERTY(QString itemSelectbkColor READ itemSelectbkColor WRITE setItemselectbkcolor NOTIFY
                   itemSelectbkColorChanged)
    Q_PROPERTY(QString itemTextNormalColor READ itemTextNormalColor WRITE setItemtextnormalcolor NOTIFY
                   itemTextNormalColorChanged)
    Q_PROPERTY(QString itemTextSelectColor READ itemTextSelectColor WRITE setItemtextselectcolor NOTIFY
                   itemTextSelectColorChanged)
    Q_PROPERTY(QString iconPadding READ iconPadding WRITE setIconpadding NOTIFY iconPaddingChanged)
    Q_PROPERTY(
        int separatorHeight READ separatorHeight WRITE setSeparatorheight NOTIFY separatorHeightChanged)
    Q_PROPERTY(
        QString separatorColor READ separatorColor WRITE setSeparatorcolor NOTIFY separatorColorChanged)
    Q_PROPERTY(
        QString separatorMargin READ separatorMargin WRITE setSeparatormargin NOTIFY separatorMarginChanged)
    Q_PROPERTY(int itemFontPixelSize READ itemFontPixelSize WRITE setItemFontPixelSize NOTIFY
                   itemFontPixelSizeChanged)
public:
    explicit VdQuickMenu(QObject *parent = nullptr);
    ~VdQuickMenu() override;

    // Backs the default property, so elements written inside the menu in QML land in this list
    // without naming it. The property has no NOTIFY signal, so a binding on it is not told of
    // entries added later.
    QQmlListProperty<VdQuickMenuAction> actions();

    // These read the members alone and never ask the native menu, so they answer the same whether
    // or not one is open. Before any setter runs the strings are empty, the item height is 26, the
    // separator height 1 and the font size 12.
    QString backgroundImage() const { return m_backgroundImage; }
    QString itemFontFamily() const { return m_itemFontFamily; }
    QString imageBorder() const { return m_imageBorder; }
    QString frameBorder() const { return m_frameBorder; }
    QString menuPadding() const { return m_menuPadding; }
    QString itemPadding() const { return m_itemPadding; }
    int itemHeight() const { return m_itemHeight; }
    QString itemNormalbkColor() const { return m_itemNormalbkColor; }
    QString itemSelectbkColor() const { return m_itemSelectbkColor; }
    QString itemTextNormalColor() const { return m_itemTextNormalColor; }
    QString itemTextSelectColor() const { return m_itemTextSelectColor; }
    QString iconPadding() const { return m_iconPadding; }
    int separatorHeight() const { return m_separatorHeight; }
    QString separatorColor() const { return m_separatorColor; }
    QString separatorMargin() const { return m_separatorMargin; }
    int itemFontPixelSize() const { return m_itemFontPixelSize; }

    // The Q_PROPERTY lines name these setters letter for letter, uneven capitals included
    // (setBackgroundimage, but setImageBorder), and the code moc generates calls them by that
    // name. Renaming one means changing its WRITE entry too; QML sees only the property name.
    void setBackgroundimage(const QString &value);
    void setImageBorder(const QString &value);
    void setItemfontfamily(const QString &value);
    // The only style setter that does not switch the generated style on.
    void setItemFontPixelSize(int value);
    void setFrameborder(const QString &value);
    void setMenupadding(const QString &value);
    void setItempadding(const QString &value);
    void setItemheight(const int &value);
    void setItemnormalbkcolor(const QString &value);
    void setItemselectbkcolor(const QString &value);
    void setItemtextnormalcolor(const QString &value);
    void setItemtextselectcolor(const QString &value);
    void setIconpadding(const QString &value);
    void setSeparatorheight(const int &value);
    void setSeparatorcolor(const QString &value);
    void setSeparatormargin(const QString &value);

    void prepareMenuStyle(QMenu *menu);

    // Hides the base class's d_func() to give the derived private type. It is not virtual, so a
    // call through a VdQuickMenuAction pointer gets the base version.
    VdQuickMenuPrivate *d_func() const;

signals:
    void backgroundImageChanged();
    void itemFontFamilyChanged();
    void imageBorderChanged();
    void frameBorderChanged();
    void menuPaddingChanged();
    void itemPaddingChanged();
    void itemHeightChanged();
    void itemNormalbkColorChanged();
    void itemSelectbkColorChanged();
    void itemTextNormalColorChanged();
    void itemTextSelectColorChanged();
    void iconPaddingChanged();
    void separatorHeightChanged();
    void separatorColorChanged();
    void separatorMarginChanged();
    void itemFontPixelSizeChanged();
    void menuClosed();
    // Not the NOTIFY signal of any property, so bindings do not follow it; a listener has to
    // connect to it.
    void styleSheetChanged();

public slots:
    void popup();
    // The default arguments let QML leave offsets out: popupAt(item, 5) means 5 across and 0 down.
    void popupAt(QQuickItem *item, int offsetX = 0, int offsetY = 0);
    void exec();
    void execAt(QQuickItem *item);

protected:
    // Takes both the native menu and the entries as arguments, so it can serve a nested menu's
    // list as well as this one's.
    void createSubMenu(QMenu *menu, const QList<VdQuickMenuAction *> &actions);
    // A reference and not a copy: what is changed through it changes the menu's own list.
    QList<VdQuickMenuAction *> &_actions();

private:
    QMenu *_menu() const;
    QMenu *openNew();
    // The flag is separate because every QPoint, (0, 0) included, can be a real position.
    static QPoint itemPosition(QQuickItem *item, bool *found);
    void showPopup(QMenu *menu, const QPoint &pos);
    void runExec(QMenu *menu, const QPoint &pos);

    // While this is false the values below have no effect on the native menu: setting only the
    // font size to 14 stores 14 but leaves the menu unstyled.
    bool m_customStyle = false;
    QString m_backgroundImage;
    QString m_itemFontFamily;
    QString m_imageBorder;
    QString m_frameBorder;
    QString m_menuPadding;
    QString m_itemPadding;
    int m_itemHeight = 26;
    QString m_itemNormalbkColor;
    QString m_itemSelectbkColor;
    QString m_itemTextNormalColor;
    QString m_itemTextSelectColor;
    QString m_iconPadding;
    int m_separatorHeight = 1;
    QString m_separatorColor;
    QString m_separatorMargin;
    int m_itemFontPixelSize = 12;
};
