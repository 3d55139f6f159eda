#include "services/analytics/KXActionRecordModelBase.h"

#include "services/analytics/KXActionRecordCommonData.h"
#include "services/analytics/KXActionRecordJsonWriter.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QMetaProperty>

namespace {
// The properties a class declares itself, not those of its bases.
template<typename Fn> void forOwnProperties(const QObject *object, Fn fn)
{
    const QMetaObject *meta = object->metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        fn(meta->property(i));
}

// The event's JSON through Qt's own objects and writer: the form that
// KXActionRecordJsonWriter reproduces, and the one for what it does not take.
QByteArray qtJson(const KXActionRecordModelBase &event)
{
    QJsonObject envelope;
    forOwnProperties(event.commonData, [&](const QMetaProperty &p) {
        envelope.insert(QString::fromLatin1(p.name()), p.read(event.commonData).toString());
    });
    envelope.insert(QStringLiteral("eventName"), event.eventName);
    envelope.insert(QStringLiteral("eventTime"), static_cast<double>(event.eventTime));
    envelope.insert(QStringLiteral("authRequired"), event.authRequired);

    QJsonObject fields = event.data;
    // The base's own two properties stand at the top level: only a subclass's
    // properties are data fields.
    if (event.metaObject() != &KXActionRecordModelBase::staticMetaObject) {
        forOwnProperties(&event, [&](const QMetaProperty &p) {
            fields.insert(QString::fromLatin1(p.name()), QJsonValue::fromVariant(p.read(&event)));
        });
    }
    envelope.insert(QStringLiteral("data"), fields);
    return QJsonDocument(envelope).toJson(QJsonDocument::Indented);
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
    QByteArray text;
    if (!KXActionRecordJsonWriter::write(*this, text))
        text = qtJson(*this);
    return QString::fromUtf8(text);
}

void KXActionRecordModelBase::setData(const QJsonObject &value)
{
    data = value;
}
