/*
 * Reads JSON numbers with a fallback for a wrong type or range. An out-of-range number is not
 * clamped: toInt of 3000000000 gives the fallback.
 */
#include "DownloadManager/JsonRead.h"

#include <cmath>
#include <limits>

namespace JsonRead {

int toInt(const QJsonValue &value, int fallback)
{
    bool fits = false;
    const int number = value.isDouble() ? toInteger<int>(value.toDouble(), &fits) : 0;
    return fits ? number : fallback;
}

qint64 toInt64(const QJsonValue &value, qint64 fallback)
{
    bool fits = false;
    const qint64 number = value.isDouble() ? toInteger<qint64>(value.toDouble(), &fits) : 0;
    return fits ? number : fallback;
}

float toFloat(const QJsonValue &value, float fallback)
{
    if (!value.isDouble())
        return fallback;
    const double number = value.toDouble();
    // Written as a negated <= because NaN fails every comparison and so takes the fallback too.
    if (!(std::fabs(number) <= std::numeric_limits<float>::max()))
        return fallback;
    return static_cast<float>(number);
}

} // namespace JsonRead
