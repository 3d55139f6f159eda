#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

// The object the page reaches over the web channel as `tovrelBridge`: page
// calls come in through invoke, client events go out through eventBroadcast.
// Lives on the GUI thread; the channel calls it there.
class CefBridge : public QObject
{
    Q_OBJECT
public:
    explicit CefBridge(QObject *parent = nullptr);

    // The page's JSON argument list as Qt values: whole numbers in int range
    // become Int, other numbers Double; then String, Bool, maps and lists.
    // A text that is no JSON array gives an empty list.
    static QVariantList argumentsFromJson(const QString &json);
    // The page's arguments as the channel delivers them: whole numbers come
    // as LongLong; those in int range become Int (what the handlers check),
    // every other value stays as it came, in maps and lists too.
    static QVariantList normalizeArguments(const QVariantList &arguments);

public slots:
    void invoke(const QString &method, const QVariantList &arguments);

signals:
    void called(const QString &method, const QVariantList &arguments);
    // Received by the bridge script, which dispatches CustomEvent(name)
    // with detail as its detail.
    void eventBroadcast(const QString &name, const QVariantMap &detail);
};
