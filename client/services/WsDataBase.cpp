/*
 * Fills in the client's version, system and role at construction, then exports the properties by
 * reflection. A new Q_PROPERTY in a subclass thus reaches the report with no change here.
 */
#include "services/WsDataBase.h"

#include "common/ClientSystemInfo.h"
#include "common/CommonAPI.h"
#include "common/CorvaleAppBase.h"
#include "services/ZorvanDataCenter.h"

#include <QJsonValue>
#include <QMetaProperty>

WsDataBase::WsDataBase(int recordId)
    : id(recordId)
    , client_version(GetClientVersion())
    , os(GetOsVersionName())
{
    CorvaleAppBase *app = CorvaleAppBase::instance();
    const QSharedPointer<ZorvanDataCenter> center
        = app ? app->dataCenter() : QSharedPointer<ZorvanDataCenter>();
    // Without an application or data center the role falls back to "student".
    client = center && center->GetUserType() == 0 ? QStringLiteral("teacher") : QStringLiteral("student");
}

QJsonObject WsDataBase::toJson() const
{
    QJsonObject json;
    const QMetaObject *meta = metaObject();
    // Index 0 is QObject's objectName.
    for (int i = 1; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        json.insert(QString::fromLatin1(p.name()), QJsonValue::fromVariant(p.read(this)));
    }
    return json;
}
