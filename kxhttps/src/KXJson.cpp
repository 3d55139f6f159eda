#include "KXJson.h"

#include <memory>
#include <sstream>

namespace kxHttp {

bool ParseJson(const std::string &text, Json::Value &out)
{
    // Making a reader reads the builder's settings, which costs more than
    // parsing a small reply: each thread keeps its own (a reader is not safe
    // for two threads at once).
    thread_local const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    std::string errors;
    try {
        return reader->parse(text.data(), text.data() + text.size(), &out, &errors);
    } catch (const std::exception &) {
        // jsoncpp throws on nesting beyond its stack limit.
        return false;
    }
}

std::string CompactJson(const Json::Value &value)
{
    thread_local const std::unique_ptr<Json::StreamWriter> writer([] {
        Json::StreamWriterBuilder b;
        b["indentation"] = "";
        b["emitUTF8"] = true;
        return b.newStreamWriter();
    }());
    try {
        std::ostringstream out;
        writer->write(value, &out);
        return out.str();
    } catch (const std::exception &) {
        return std::string();
    }
}

std::string CompactJsonLine(const Json::Value &value)
{
    return CompactJson(value) + "\n";
}

const Json::Value *Member(const Json::Value &value, const char *name)
{
    if (!value.isObject())
        return nullptr;
    return value.find(name, name + std::char_traits<char>::length(name));
}

bool ToInt(const Json::Value &value, int &out)
{
    if (!value.isInt())
        return false;
    out = value.asInt();
    return true;
}

std::string ScalarText(const Json::Value &value)
{
    switch (value.type()) {
    case Json::stringValue:
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
    case Json::booleanValue:
        return value.asString();
    default:
        return std::string();
    }
}

} // namespace kxHttp
