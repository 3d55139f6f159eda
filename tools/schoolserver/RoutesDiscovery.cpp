// Host discovery: the built-in host-list path and the domain path of the local
// override file. Both answer the host data of every role; the hosts point back
// at this server (plain or TLS, as the request came in).
#include "Routes.h"
#include "ServerState.h"

namespace {
// Builds the host data afresh for each request and sends it from either discovery path, without a
// login. The request supplies the scheme, address and port, so the hosts lead back to the address
// the client reached. answer checks the role, hostData assembles the entries of the three roles,
// and timeoutConfig adds a fixed table of limits grouped by module and call.
Json::Value timeoutEntry(int seconds, int retry)
{
    Json::Value v;
    v["setting"] = seconds;
    v["retry"] = retry;
    return v;
}

Json::Value timeoutConfig()
{
    // Naming a module for the first time creates its object, so entries can be added in any order.
    // "default" stands beside the modules, not inside one.
    Json::Value t(Json::objectValue);
    t["default"] = timeoutEntry(10, 0);
    t["loginModule"]["login"] = timeoutEntry(10, 0);
    t["loginModule"]["autoLoginVerify"] = timeoutEntry(8, 0);
    t["loginModule"]["verifyPhoneRegister"] = timeoutEntry(8, 0);
    t["loginModule"]["verifyCode"] = timeoutEntry(8, 0);
    t["registerModule"]["register"] = timeoutEntry(10, 0);
    t["registerModule"]["verifyCode"] = timeoutEntry(8, 0);
    t["forgetPasswordModule"]["verifyCode"] = timeoutEntry(8, 0);
    t["refreshCourseModule"]["getServerConfig"] = timeoutEntry(10, 0);
    t["refreshCourseModule"]["getCourseList"] = timeoutEntry(15, 0);
    t["downloadCourseModule"]["getDownloadCoursewareInfo"] = timeoutEntry(15, 0);
    t["downloadCourseModule"]["verifyClassInfo"] = timeoutEntry(15, 0);
    t["enterClassModule"]["getClassInfo"] = timeoutEntry(10, 0);
    t["enterClassModule"]["getClassState"] = timeoutEntry(10, 0);
    t["fileUpload"]["scoreUpload"] = timeoutEntry(30, 0);
    t["fileUpload"]["logUpload"] = timeoutEntry(60, 0);
    t["fileUpload"]["classScoreUpload"] = timeoutEntry(30, 0);
    return t;
}

Json::Value hostData(const httplib::Request &req)
{
    const std::string self = std::string(req.ssl ? "https://" : "http://") + req.local_addr + ":"
        + std::to_string(req.local_port);
    Json::Value r(Json::objectValue);
    // The role is the key's prefix, as in studentHost or teacherIpList. AutoLogin is true for the
    // student alone.
    for (const char *role : { "student", "teacher", "support" }) {
        const std::string p(role);
        r[p + "Host"] = self;
        r[p + "IpList"].append(req.local_addr);
        r[p + "AutoLogin"] = p == "student";
        r[p + "StaticHost"] = self + "/static";
    }
    Json::Value device(Json::objectValue);
    device["platform"] = "Agora";
    device["studentVideoProfileType"] = 36;
    device["systemStreamAdjustEnable"] = false;
    device["teacherVideoProfileType"] = 36;
    r["deviceConfig"] = device;
    r["dnsServers"].append("127.0.0.1");
    r["timeoutConfig"] = timeoutConfig();
    return r;
}

void answer(const httplib::Request &req, httplib::Response &res)
{
    const std::string role = req.get_param_value("role");
    // The role only decides whether to answer: "student" and "teacher" receive the same data,
    // while an absent role reads as empty and is refused.
    if (role != "student" && role != "teacher") {
        ServerState::replyJson(res, ServerState::failEnvelope(2001, "角色无效|invalid role"));
        return;
    }
    ServerState::replyJson(res, ServerState::okEnvelope(hostData(req)));
}

RouteGroup discovery("discovery", [](ServerState &state) {
    state.get("/corvale-web/un/client/hosts", answer);
    state.get("/corvale/hosts", answer);
});
} // namespace
