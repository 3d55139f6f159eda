/*
 * Keeps an in-memory list of uploaded score requests and serves it as JSON. record() gathers the
 * form values, has wavFacts() measure the file part, and appends the result to a shared list; two
 * routes return that list and empty it. Requests run on several server threads, so one mutex
 * guards each access to the list. wavFacts() uses no shared state and walks the chunks of a WAV
 * file held wholly in memory.
 */
#include "VoiceUploads.h"

#include "Routes.h"
#include "ServerState.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace VoiceUploads {

namespace {
std::mutex g_mutex;
Json::Value g_records(Json::arrayValue);

// There is no bounds check: the caller must know that four bytes exist at this position. The casts
// to uint8_t stop bytes above 127 from spreading sign bits. Bytes 44 AC 00 00 give 0xAC44, which
// is 44100.
uint32_t le32(const std::string &b, size_t at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16
        | uint32_t(uint8_t(b[at + 3])) << 24;
}

uint16_t le16(const std::string &b, size_t at)
{
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

// Magnitude of one sample over full scale; bits is 8, 16, 24 or 32 (integer
// PCM) or 32 with `isFloat`.
double sampleMagnitude(const std::string &b, size_t at, int bits, bool isFloat)
{
    switch (bits) {
    // WAV stores 8-bit samples unsigned around 128: byte 0 gives 1.0, byte 128 gives 0 and byte
    // 255 gives 127/128.
    case 8:
        return std::fabs((int(uint8_t(b[at])) - 128) / 128.0);
    case 16:
        return std::fabs(int16_t(le16(b, at)) / 32768.0);
    case 24: {
        // The three bytes go into the top of a 32-bit word, so that the shift back by 8 carries
        // the sign down. FF FF FF becomes 0xFFFFFF00, then -1, a magnitude of 1/8388608.
        int32_t v = int32_t(uint32_t(uint8_t(b[at])) << 8 | uint32_t(uint8_t(b[at + 1])) << 16
                            | uint32_t(uint8_t(b[at + 2])) << 24)
            >> 8;
        return std::fabs(v / 8388608.0);
    }
    default: {
        const uint32_t raw = le32(b, at);
        if (isFloat) {
            float f;
            std::memcpy(&f, &raw, sizeof f);
            // Float samples may exceed full scale, so they are capped at 1; NaN and infinity count
            // as silence and cannot spoil the peak.
            return std::isfinite(f) ? std::min(1.0, std::fabs(double(f))) : 0.0;
        }
        return std::fabs(int32_t(raw) / 2147483648.0);
    }
    }
}
} // namespace

Json::Value wavFacts(const std::string &bytes)
{
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return Json::Value();
    int format = 0;
    int channels = 0;
    uint32_t rate = 0;
    int bits = 0;
    bool haveFormat = false;
    size_t at = 12;
    // Each chunk has a four-byte name and a four-byte size before its body. Unknown chunks are
    // stepped over, as is a "data" chunk that comes before a usable "fmt ".
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        const size_t size = le32(bytes, at + 4);
        const size_t body = at + 8;
        if (id == "fmt " && size >= 16 && body + 16 <= bytes.size()) {
            format = le16(bytes, body);
            channels = le16(bytes, body + 2);
            rate = le32(bytes, body + 4);
            bits = le16(bytes, body + 14);
            if (format == 0xFFFE && size >= 26 && body + 26 <= bytes.size())
                format = le16(bytes, body + 24); // the sub-format of an extensible header
            haveFormat = true;
        } else if (id == "data" && haveFormat) {
            const bool isFloat = format == 3;
            // These checks also protect the arithmetic below: channels, bits and rate are divisors
            // there and must not be zero.
            if ((format != 1 && !isFloat) || channels <= 0 || rate == 0
                || (bits != 8 && bits != 16 && bits != 24 && bits != 32) || (isFloat && bits != 32))
                return Json::Value();
            const size_t frameBytes = size_t(channels) * size_t(bits / 8);
            // A recorder that was stopped hard may leave the size unset or too large.
            const size_t available = std::min(size, bytes.size() - body);
            // The division drops an incomplete last frame, so no sample is read past the end. With
            // 16-bit stereo a frame is 4 bytes, and 10 bytes give 2 frames.
            const size_t frames = available / frameBytes;
            double peak = 0;
            for (size_t i = 0; i < frames * size_t(channels); ++i)
                peak = std::max(peak, sampleMagnitude(bytes, body + i * size_t(bits / 8), bits, isFloat));
            Json::Value facts(Json::objectValue);
            facts["rate"] = Json::UInt(rate);
            facts["channels"] = channels;
            facts["bits"] = bits;
            // Multiplying first keeps the milliseconds: 22050 frames at 44100 give 500, where
            // dividing first would give 0.
            facts["durationMs"] = Json::UInt64(frames * 1000 / rate);
            facts["peak"] = std::round(peak * 10000) / 10000;
            return facts;
        }
        // Chunk bodies are padded to an even length, and the size does not count the pad byte. A
        // chunk at 12 with size 5 has its body at 20, and the next one starts at 26.
        at = body + size + (size & 1);
    }
    return Json::Value();
}

void record(const httplib::Request &req)
{
    Json::Value r(Json::objectValue);
    r["path"] = req.path;
    Json::Value values(Json::objectValue);
    for (const auto &p : req.params)
        values[p.first] = p.second;
    r["filename"] = Json::Value();
    r["size"] = 0;
    r["wav"] = Json::Value();
    for (const auto &f : req.files) {
        // A part without a file name is an ordinary form field. It joins the request parameters
        // and replaces one of the same name.
        if (f.second.filename.empty()) {
            values[f.first] = f.second.content;
        } else if (f.first == "file") {
            r["filename"] = f.second.filename;
            r["size"] = Json::UInt64(f.second.content.size());
            r["wav"] = wavFacts(f.second.content);
        }
    }
    r["values"] = values;
    // The lock is taken only now, so measuring a long recording does not hold up other requests.
    std::lock_guard<std::mutex> lock(g_mutex);
    g_records.append(r);
}

namespace {
RouteGroup voices("voices", [](ServerState &state) {
    state.get("/__voices", [](const httplib::Request &, httplib::Response &res) {
        std::lock_guard<std::mutex> lock(g_mutex);
        ServerState::replyJson(res, g_records);
    });
    state.post("/__voices/reset", [](const httplib::Request &, httplib::Response &res) {
        std::lock_guard<std::mutex> lock(g_mutex);
        // An empty array rather than null, so that a read after the reset still gets a list.
        g_records = Json::Value(Json::arrayValue);
        ServerState::replyJson(res, ServerState::okEnvelope(Json::objectValue));
    });
});
} // namespace

} // namespace VoiceUploads
