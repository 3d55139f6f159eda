// Test driver: runs one discovery from the folder it was copied to (where the
// test put config/interface.ini) and prints what the library then reports, as
// one JSON object on standard output.
//   kxhttps_discover --role N [--resolve JSON] [--device-info TEXT] [--repeat N]
#include "kxHttps.h"

#include <json/json.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {
class LogCollector : public kxHttp::IKXHttpCallback
{
public:
    void onHttpLog(const std::string &line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};
} // namespace

int main(int argc, char **argv)
{
    int role = 0;
    std::string resolve;
    std::string deviceInfo = "driver-device";
    int repeat = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--role")
            role = std::atoi(argv[i + 1]);
        else if (a == "--resolve")
            resolve = argv[i + 1];
        else if (a == "--device-info")
            deviceInfo = argv[i + 1];
        else if (a == "--repeat")
            repeat = std::atoi(argv[i + 1]);
    }

    LogCollector logs;
    std::string hostData;
    int result = 0;
    for (int i = 0; i < repeat; ++i)
        result = kxHttp::InitInterface("kxhttps-driver/1.0", deviceInfo, resolve, static_cast<UserType>(role),
                                       hostData, &logs);
    kxHttp::IKXHttpInterface *object = kxHttp::CreateObject();

    Json::Value out;
    out["result"] = result;
    out["hostData"] = hostData;
    out["getHostData"] = object->GetHostData();
    out["apiHost"] = object->GetApiHost();
    out["deviceConfig"] = object->GetDeviceConfig();
    out["autoLogin"] = object->IsAutoLogin();
    out["staticHost"] = object->GetStaticHost();
    out["serverIp"] = object->GetServerIp();
    Json::Value lines(Json::arrayValue);
    for (const auto &line : logs.lines)
        lines.append(line);
    out["logs"] = lines;
    kxHttp::FreeObject(object);

    Json::StreamWriterBuilder w;
    w["indentation"] = "";
    w["emitUTF8"] = true;
    std::cout << Json::writeString(w, out) << std::endl;
    return 0;
}
