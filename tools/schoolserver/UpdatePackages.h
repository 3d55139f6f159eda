#pragma once

#include <json/json.h>

class ServerState;

namespace UpdatePackages {

// The version answer with the MD5 and the signature of each package it names
// under /files/update/ taken from the served file and its ".sig" beside it
// (the Base64 text tools/sign-update writes): "md5"/"signature" for
// "downloadUrl", "incMd5"/"incSignature" for "incDownloadUrl". A package that
// is not served keeps the seed's values.
Json::Value withPackageSums(const ServerState &state, Json::Value answer);

} // namespace UpdatePackages
