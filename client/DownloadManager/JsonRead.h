#pragma once

#include <QJsonValue>

#include <cmath>
#include <limits>
#include <type_traits>

// Member reads shared by the server records (texts are parsed with
// CommonFunc::jsonObjectFromString). A value of another JSON type
// gives the caller's fallback; numbers are truncated toward zero, and one that
// does not fit the target type counts as a wrong value too, so that malformed
// server data never reaches an undefined conversion.
namespace JsonRead {

// The one conversion of an outside number to an integer type: truncated
// toward zero and held to the type's range (NaN gives 0), since converting a
// double the type cannot hold is undefined. *fits, when given, tells whether
// the number was in range.
template<typename Int> Int toInteger(double number, bool *fits = nullptr)
{
    static_assert(std::is_integral<Int>::value, "an integer type");
    // Both bounds are powers of two (or 0), so exact as doubles; the upper
    // one is one past the largest value.
    constexpr double low = double(std::numeric_limits<Int>::min());
    constexpr double high = 2.0 * double(std::numeric_limits<Int>::max() / 2 + 1);
    const double whole = std::trunc(number);
    const bool inRange = whole >= low && whole < high;
    if (fits)
        *fits = inRange;
    if (inRange)
        return static_cast<Int>(whole);
    if (std::isnan(number))
        return 0;
    return number < 0 ? std::numeric_limits<Int>::min() : std::numeric_limits<Int>::max();
}

// True with the value in *out when the number is a whole number that Int holds.
template<typename Int> bool exactInteger(double number, Int *out)
{
    bool fits = false;
    const Int value = toInteger<Int>(number, &fits);
    if (!fits || double(value) != number)
        return false;
    *out = value;
    return true;
}

int toInt(const QJsonValue &value, int fallback = 0);
qint64 toInt64(const QJsonValue &value, qint64 fallback = 0);
float toFloat(const QJsonValue &value, float fallback = 0.0f);

} // namespace JsonRead
