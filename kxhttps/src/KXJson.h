#pragma once

#include <json/json.h>

#include <string>

// jsoncpp without exceptions: every reader here reports failure by its result,
// never by throwing, whatever the text holds.
namespace kxHttp {

bool ParseJson(const std::string &text, Json::Value &out);

// Compact JSON (members in ascending name order, no spaces, UTF-8 kept).
std::string CompactJson(const Json::Value &value);
// The same followed by a line feed: the form handed out as result texts.
std::string CompactJsonLine(const Json::Value &value);

// The member `name` of an object, or null when `value` is not an object or
// lacks it.
const Json::Value *Member(const Json::Value &value, const char *name);

// An integer member within the 32-bit range (integral doubles included).
bool ToInt(const Json::Value &value, int &out);

// A scalar as text: strings unchanged, numbers in decimal, booleans as
// "true"/"false"; null, arrays and objects read as an empty text.
std::string ScalarText(const Json::Value &value);

} // namespace kxHttp
