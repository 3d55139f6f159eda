#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// Member reads shared by the server records. A value of another JSON type
// gives the caller's fallback; numbers are truncated toward zero, and one that
// does not fit the target type counts as a wrong value too, so that malformed
// server data never reaches an undefined conversion.
namespace JsonRead {

// Top-level object (or array) of the UTF-8 text; anything else is empty.
QJsonObject objectFromText(const QString &text);
QJsonArray arrayFromText(const QString &text);

int toInt(const QJsonValue &value, int fallback = 0);
qint64 toInt64(const QJsonValue &value, qint64 fallback = 0);
float toFloat(const QJsonValue &value, float fallback = 0.0f);

} // namespace JsonRead
