#pragma once

#include <QJsonValue>

// Member reads shared by the server records (texts are parsed with
// CommonFunc::jsonObjectFromString). A value of another JSON type
// gives the caller's fallback; numbers are truncated toward zero, and one that
// does not fit the target type counts as a wrong value too, so that malformed
// server data never reaches an undefined conversion.
namespace JsonRead {

int toInt(const QJsonValue &value, int fallback = 0);
qint64 toInt64(const QJsonValue &value, qint64 fallback = 0);
float toFloat(const QJsonValue &value, float fallback = 0.0f);

} // namespace JsonRead
