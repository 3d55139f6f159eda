#pragma once

#include <cstdint>
#include <string>

// The server role given to the library: it selects the built-in hosts, the
// host-data keys, the token key of the login information and the language of
// the error texts. Values outside 0 to 2 are accepted and select nothing.
enum UserType : int {
    UserType_Student = 0,
    UserType_Teacher = 1,
    UserType_Support = 2,
};

// The record handed to ScoreMaterial: five texts in this order.
struct ReviewScoreParams
{
    std::string recordId;
    std::string questionId; // decimal text
    std::string answerId; // decimal text
    std::string filePath; // the recorded voice file
    std::string deviceType = "windows";
};

namespace kxHttp {

// One record per request attempt, passed by value to
// IKXHttpCallback::onRequestResult. A receiver that needs the path takes `url`
// up to the first "?" and removes `host` from its front.
struct RequestResult
{
    std::string url; // full URL of the attempt, query included
    std::string host; // API base URL of the object
    std::string api; // operation label; empty for requests
    int64_t startTime = 0; // ms since 1970-01-01 UTC
    int64_t duration = 0; // ms
    int32_t userId = 0; // from the login information, 0 without one
    int32_t libCode = 0; // libcurl code 1 to 93, else 0
    int32_t httpCode = 0; // HTTP status, 200 on success, 0 after a libcurl failure
    int32_t serverCode = 0; // reply `code`, -5001 without a valid envelope, 0 after a failed transfer
};

} // namespace kxHttp
