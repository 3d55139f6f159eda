/*
 * Turns an action record into indented JSON by walking Qt properties. The common data is filled
 * once at construction, so it reflects that moment and not the time of toJson. Its fields go in
 * first and the event's own fields after them, which therefore win on an equal name.
 */
#include "services/KXActionRecordModelBase.h"

#include "services/KXActionRecordCommonData.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QMetaProperty>

namespace {
// The properties a class declares itself, not those of its bases.
template<typename Fn> void forOwnProperties(const QObject *object, Fn fn)
{
    // metaObject() is virtual, so this is the most derived class; properties of a class between it
    // and the base are not visited.
    const QMetaObject *meta = object->metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        fn(meta->property(i));
}
} // namespace

KXActionRecordModelBase::KXActionRecordModelBase()
    : commonData(new KXActionRecordCommonData(this))
{
    commonData->fill();
}

KXActionRecordModelBase::~KXActionRecordModelBase() = default;

QString KXActionRecordModelBase::toJson() const
{
    QJsonObject envelope;
    forOwnProperties(commonData, [&](const QMetaProperty &p) {
        envelope.insert(QString::fromLatin1(p.name()), p.read(commonData).toString());
    });
    envelope.insert(QStringLiteral("eventName"), eventName);
    // JSON numbers are doubles, exact for integers up to 2^53.
    envelope.insert(QStringLiteral("eventTime"), static_cast<double>(eventTime));
    envelope.insert(QStringLiteral("authRequired"), authRequired);

    // Starts from the values given to setData; a property of the same name then overwrites its
    // entry.
    QJsonObject fields = data;
    // The base's own two properties stand at the top level: only a subclass's
    // properties are data fields.
    if (metaObject() != &KXActionRecordModelBase::staticMetaObject) {
        forOwnProperties(this, [&](const QMetaProperty &p) {
            fields.insert(QString::fromLatin1(p.name()), QJsonValue::fromVariant(p.read(this)));
        });
    }
    envelope.insert(QStringLiteral("data"), fields);
    return QString::fromUtf8(QJsonDocument(envelope).toJson(QJsonDocument::Indented));
}

void KXActionRecordModelBase::setData(const QJsonObject &value)
{
    data = value;
}
