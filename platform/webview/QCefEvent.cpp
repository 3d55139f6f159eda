/*
 * Gathers an event's name and typed properties in one map; setting a property again replaces its
 * value, even one of another type.
 */
#include "QCefEvent.h"

QCefEvent::QCefEvent(const char *name)
    : m_name(QString::fromUtf8(name))
{
}

void QCefEvent::setStringProperty(const QString &name, const QString &value)
{
    m_properties.insert(name, value);
}

void QCefEvent::setDoubleProperty(const QString &name, double value)
{
    m_properties.insert(name, value);
}

void QCefEvent::setBoolProperty(const QString &name, bool value)
{
    m_properties.insert(name, value);
}
