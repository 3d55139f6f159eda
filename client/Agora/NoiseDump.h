#pragma once

#include <QString>

#include <cstdio>

// The tuning dumps of the noise-suppression processors: raw 16-bit PCM
// files in the program folder, switched on by [Noise] compare in the local
// override file.
namespace NoiseDump {

// The [Noise] compare switch (read each call; the processors read it once).
bool enabled();
// Milliseconds since the process started.
long long processClockMs();
// Creates `name` in the program folder with mode "wb+"; null on failure.
FILE *open(const QString &name);
void close(FILE *&file);

} // namespace NoiseDump
