#pragma once

#include <QString>
#include <QVariantMap>

// A named event with typed properties for the page. The page receives it as
// a CustomEvent on `window`, its properties as `detail`.
class QCefEvent
{
public:
    explicit QCefEvent(const char *name);

    void setStringProperty(const QString &name, const QString &value);
    void setDoubleProperty(const QString &name, double value);
    void setBoolProperty(const QString &name, bool value);

    QString name() const { return m_name; }
    const QVariantMap &properties() const { return m_properties; }

private:
    QString m_name;
    QVariantMap m_properties;
};
