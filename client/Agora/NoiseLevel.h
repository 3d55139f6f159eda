#pragma once

#include <QtGlobal>

namespace NoiseLevel {

// Whether a new suppression level differs from the stored one: both shifted
// by 1 and compared with single-precision fuzziness, so that values a
// slider rounds alike are not handed to the kit again.
inline bool changes(float level, float stored)
{
    return !qFuzzyCompare(level + 1.0f, stored + 1.0f);
}

} // namespace NoiseLevel
