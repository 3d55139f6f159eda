#pragma once

#include <httplib.h>
#include <json/json.h>

#include <string>

// What the score routes learn of an uploaded recording, for the tests: the
// route, the form values, the file part's name and size and, when the bytes
// are a PCM WAV file, its rate, channels, sample bits, length and peak. The
// records are read at GET /__voices and forgotten at POST /__voices/reset.
namespace VoiceUploads {

// The facts of a WAV file: {"rate", "channels", "bits", "durationMs", "peak"
// (largest sample magnitude over full scale, 0 to 1)}; null when the bytes
// are no PCM WAV file.
Json::Value wavFacts(const std::string &bytes);

// Keeps the record of one score request (thread-safe).
void record(const httplib::Request &req);

} // namespace VoiceUploads
