#include "DownloadManager/JsonRead.h"

#include <cmath>
#include <limits>

namespace JsonRead {

int toInt(const QJsonValue &value, int fallback)
{
    if (!value.isDouble())
        return fallback;
    const double number = std::trunc(value.toDouble());
    if (!(number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()))
        return fallback;
    return static_cast<int>(number);
}

qint64 toInt64(const QJsonValue &value, qint64 fallback)
{
    if (!value.isDouble())
        return fallback;
    const double number = std::trunc(value.toDouble());
    // 2^63 itself is not representable; the bound excludes it.
    if (!(number >= -9223372036854775808.0 && number < 9223372036854775808.0))
        return fallback;
    return static_cast<qint64>(number);
}

float toFloat(const QJsonValue &value, float fallback)
{
    if (!value.isDouble())
        return fallback;
    const double number = value.toDouble();
    if (!(std::fabs(number) <= std::numeric_limits<float>::max()))
        return fallback;
    return static_cast<float>(number);
}

} // namespace JsonRead
