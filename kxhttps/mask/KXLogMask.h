#pragma once

// The masking of secrets in log lines, shared by libkxHttps.so and any program
// that writes replies, requests or login texts into its log (static library
// kxhttps_mask). Plain functions of text, safe to call from any thread.

#include <string>

namespace kxHttp {

// The text every log line writes in place of a secret.
inline constexpr const char *kMaskedSecret = "************";

// True for a member name that holds a secret: a token ("passToken",
// "serviceToken", "token" and any name ending in "Token" or "token") or a
// password (any name holding "password", in any case).
bool IsSecretName(const std::string &name);

// The text with the value of every secret replaced by kMaskedSecret, wherever
// it stands as a JSON member ("name": value, also inside escaped JSON text) or
// as a name=value pair (cookies, forms, queries). Names are compared after
// their \u escapes are decoded, and JSON white space (line breaks included)
// may stand on either side of the colon.
std::string MaskSecrets(const std::string &text);

} // namespace kxHttp
