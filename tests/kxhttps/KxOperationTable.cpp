// The table of every REST operation with the wire form it must produce, as the
// school server's routes and the protocol define it.
#include "KxOperationTable.h"

using kxHttp::CKXObject;
using Ctx = OperationContext;
using Row = OperationRow;

namespace {
constexpr UserType Student = UserType_Student;
constexpr UserType Teacher = UserType_Teacher;
constexpr UserType Support = UserType_Support;
// The result expected where the server is reached but does not accept the login: the support
// role's CheckLogin and the teacher's GetUserInfo. Apart from these and one 404, the rows expect
// 0.
constexpr int kInvalidLogin = 400010010;

// The expected bodies repeat the phone, password and code as literals, because a raw string cannot
// take in a constant. Changing one of the three values here means changing those bodies as well.
const std::string kPhone = "13800000001";
const std::string kPassword = "demo1234";
const std::string kSmsCode = "246810";
// Serves as the argument of the call and as the expected body, so the AddEvent rows check that the
// client passes the caller's JSON on as it is.
const std::string kEvent = R"({"eventName":"client_start","eventTime":1767255000000,"data":{"step":1}})";
const std::string kRecord = R"({"answers":[{"questionId":9001,"score":90}],"recordId":"rec-1"})";

std::vector<Row> buildRows()
{
    std::vector<Row> rows;
    // Each lambda makes one fixed call on the object it is given and returns its result code; l is
    // the login text and r receives the result text. Parameters a call does not use stay unnamed.
    // In the form rows the JSON text sorts the fields by name, while the comma list beside it may
    // have another order.
    auto add = [&rows](Row row) { rows.push_back(std::move(row)); };

    // ---- Account and device -------------------------------------------------------
    add({ "GetAreaCodes", Student,
          [](CKXObject &o, const Ctx &, const std::string &, std::string &r) { return o.GetAreaCodes(r); },
          "GET", "/corvale-web/un/client/area/codes", "", Row::None, "", "", false, true, 0, 0 });
    add({ "RegisterPhone", Student,
          [](CKXObject &o, const Ctx &, const std::string &, std::string &) {
              // The text "not sent" is a marker: this argument has no field in the expected body,
              // so if it ever leaked into the request the comparison would show it at once. The
              // registering rows use a different phone number each, so none of them meets an
              // account another one has just created.
              return o.RegisterPhone("13900000001", "pw123456", kSmsCode, "86", "not sent", 2);
          },
          "POST", "/corvale-web/un/client/pwd/register", "", Row::Form,
          R"({"areaCode":"86","code":"246810","password":"pw123456","phone":"13900000001"})",
          "areaCode,code,password,phone", false, false, 2, 0 });
    add({ "IdRegisterPhone", Student,
          [](CKXObject &o, const Ctx &, const std::string &, std::string &) {
              // This variant belongs to the /id paths, which name the device in the query; the row
              // above has an empty query.
              return o.IdRegisterPhone("13900000002", "pw123456", kSmsCode, "Leo");
          },
          "POST", "/id/register/phone", "device=windows", Row::Form,
          R"({"code":"246810","name":"Leo","password":"pw123456","phone":"13900000002"})",
          "code,name,password,phone", false, false, 2, 0 });
    add({ "IdRegisterPhone without name", Student,
          [](CKXObject &o, const Ctx &, const std::string &, std::string &) {
              // An empty name leaves the field out of the form altogether instead of sending it
              // without a value.
              return o.IdRegisterPhone("13900000003", "pw123456", kSmsCode, "");
          },
          "POST", "/id/register/phone", "device=windows", Row::Form,
          R"({"code":"246810","password":"pw123456","phone":"13900000003"})", "code,password,phone", false,
          false, 2, 0 });
    add({ "GetRegisterCode", Student,
          [](CKXObject &o, const Ctx &, const std::string &, std::string &) {
              // The three rows that only ask for a registration code share one number, which no
              // registering row uses.
              return o.GetRegisterCode("13900000009", "86", "not sent");
          },
          "POST", "/corvale-web/un/client/pwd/register/code", "", Row::Form,
          R"({"areaCode":"86","phone":"13900000009"})", "areaCode,phone", false, false, 0, 0 });
    add({ "IdGetRegisterCode", Student,
          [](CKXObject &o, const Ctx &, const std::string &, std::string &) {
              return o.IdGetRegisterCode("13900000009", "ic-7");
          },
          "POST", "/id/register/code", "device=windows", Row::Form,
          R"({"icode":"ic-7","phone":"13900000009"})", "icode,phone", false, false, 0, 0 });
    add({ "IdGetRegisterCode without icode", Student,
          [](CKXObject &o, const Ctx &, const std::string &, std::string &) {
              // As with the name above, an empty icode drops the field, and the phone is then the
              // whole form.
              return o.IdGetRegisterCode("13900000009", "");
          },
          "POST", "/id/register/code", "device=windows", Row::Form, R"({"phone":"13900000009"})", "phone",
          false, false, 0, 0 });
    add({ "Login", Student,
          [](CKXObject &o, const Ctx &, const std::string &, std::string &r) {
              // The area name and the numbers 101 and 2 are not part of the expected form: a login
              // sends area code, password and phone.
              return o.Login(kPhone, kPassword, "86", "中国", r, 101, 2);
          },
          "POST", "/corvale-web/un/client/login/v2", "", Row::Form,
          R"({"areaCode":"86","password":"demo1234","phone":"13800000001"})", "areaCode,password,phone",
          false, true, 1, 0 });
    add({ "GetLoginCode", Student,
          [](CKXObject &o, const Ctx &, const std::string &, std::string &r) {
              // Mode 2 uses the v2 path and sends the area code and name along with the phone.
              return o.GetLoginCode(kPhone, "86", "中国", r, 2);
          },
          "POST", "/corvale-web/un/client/loginOrRegister/code/v2", "", Row::Form,
          R"({"areaCode":"86","areaName":"中国","phone":"13800000001"})", "areaCode,areaName,phone", false,
          false, 0, 0 });
    add({ "GetLoginCode mode 0", Student,
          [](CKXObject &o, const Ctx &, const std::string &, std::string &r) {
              // The same arguments with mode 0 go to the older path, and both area values are
              // dropped. The pair shows that the mode picks the path and the fields together.
              return o.GetLoginCode(kPhone, "86", "中国", r, 0);
          },
          "POST", "/corvale-web/un/client/loginOrRegister/code", "", Row::Form, R"({"phone":"13800000001"})",
          "phone", false, false, 0, 0 });
    add({ "ResetPassword", Student,
          [](CKXObject &o, const Ctx &, const std::string &, std::string &) {
              // Unlike GetResetPasswordCode below, this call does send the area name in mode 2.
              return o.ResetPassword(kPhone, kPassword, kSmsCode, "86", "中国", 2);
          },
          "POST", "/corvale-web/un/client/reset/pwd", "", Row::Form,
          R"({"areaCode":"86","areaName":"中国","code":"246810","password":"demo1234","phone":"13800000001"})",
          "areaCode,areaName,code,password,phone", false, false, 3, 0 });
    add({ "ResetPassword mode 0", Student,
          [](CKXObject &o, const Ctx &, const std::string &, std::string &) {
              // Mode 0 moves the request to the /id paths, so the device appears in the query and
              // the area fields disappear from the form.
              return o.ResetPassword(kPhone, kPassword, kSmsCode, "86", "中国", 0);
          },
          "POST", "/id/resetpwd", "device=windows", Row::Form,
          R"({"code":"246810","password":"demo1234","phone":"13800000001"})", "code,password,phone", false,
          false, 3, 0 });
    add({ "GetResetPasswordCode", Student,
          [](CKXObject &o, const Ctx &, const std::string &, std::string &) {
              // In mode 2 the area code is sent but the area name is not, hence the marker text in
              // its place.
              return o.GetResetPasswordCode(kPhone, "86", "not sent", 2);
          },
          "POST", "/corvale-web/un/client/reset/pwd/code", "", Row::Form,
          R"({"areaCode":"86","phone":"13800000001"})", "areaCode,phone", false, false, 0, 0 });
    add({ "GetResetPasswordCode mode 0", Student,
          [](CKXObject &o, const Ctx &, const std::string &, std::string &) {
              // Neither the area code nor the marker may show up here: mode 0 sends the phone
              // alone.
              return o.GetResetPasswordCode(kPhone, "86", "not sent", 0);
          },
          "POST", "/id/resetpwd/code", "device=windows", Row::Form, R"({"phone":"13800000001"})", "phone",
          false, false, 0, 0 });
    add({ "Logout", Student,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &) { return o.Logout(l); }, "GET",
          "/id/logout", "device=windows", Row::None, "", "", true, false, 0, 0 });
    add({ "CheckLogin", Student,
          [](CKXObject &o, const Ctx &c, const std::string &, std::string &) {
              // The user and token are passed directly instead of as login text, and no cookie is
              // expected. The token is filled in by expand, but the user id is written out in the
              // expected form, so the context must hold user 20001. The sid field is sent even
              // though a student has no value for it.
              return o.CheckLogin(c.userId, c.token);
          },
          "POST", "/id/login/check", "device=windows", Row::Form,
          R"({"passToken":"{token}","sid":"","userId":"20001"})", "passToken,sid,userId", false, false, 0,
          0 });
    add({ "CheckLogin teacher", Teacher,
          [](CKXObject &o, const Ctx &c, const std::string &, std::string &) {
              // The role changes the form and not the path: the token moves to serviceToken and
              // sid says "teacher".
              return o.CheckLogin(c.userId, c.token);
          },
          "POST", "/id/login/check", "device=windows", Row::Form,
          R"({"serviceToken":"{token}","sid":"teacher","userId":"20001"})", "serviceToken,sid,userId", false,
          false, 0, 0 });
    add({ "CheckLogin support", Support,
          [](CKXObject &o, const Ctx &c, const std::string &, std::string &) {
              // For the support role the token given here is not sent at all, only the user id, so
              // the expected answer is a refused login.
              return o.CheckLogin(c.userId, c.token);
          },
          "POST", "/id/login/check", "device=windows", Row::Form, R"({"userId":"20001"})", "userId", false,
          false, 0, kInvalidLogin });
    add({ "GetUserInfo", Student,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &r) { return o.GetUserInfo(l, r); },
          "GET", "/corvale-web/uc/client/user/student/info", "device=windows", Row::None, "", "", true, true,
          0, 0 });
    // Students and teachers have separate user-info paths, and this row expects the server to turn
    // the login down. It still checks that the request has the right form.
    add({ "GetUserInfo teacher", Teacher,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &r) { return o.GetUserInfo(l, r); },
          "GET", "/api/teacher/teacher_info", "device=windows", Row::None, "", "", true, true, 0,
          kInvalidLogin });
    // The support role has no user-info path: the base URL itself is asked.
    add({ "GetUserInfo support", Support,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &r) { return o.GetUserInfo(l, r); },
          "GET", "/", "device=windows", Row::None, "", "", true, true, 0, 404 });
    add({ "UpdateStudentInfo", Student,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &) {
              // The number passed as the last argument has no counterpart in the expected body,
              // which holds the name alone.
              return o.UpdateStudentInfo(l, "Mia", 1262304000000LL);
          },
          "POST", "/corvale-web/uc/client/user/student/info/update", "device=windows", Row::Json,
          R"({"name":"Mia"})", "", true, false, 0, 0 });
    add({ "CheckPhone", Student,
          [](CKXObject &o, const Ctx &, const std::string &, std::string &) {
              // The argument mixes characters that mean something in a query: + becomes %2B, the
              // space %20, & becomes %26 and = becomes %3D. Sent raw, the & would end the phone
              // value early and the + could be read as a space.
              return o.CheckPhone("+86 138&1=2");
          },
          "GET", "/id/phone/check", "sid=&phone=%2B86%20138%261%3D2&device=windows", Row::None, "", "", false,
          false, 0, 0 });
    add({ "GenerateToken", Student,
          [](CKXObject &o, const Ctx &c, const std::string &l, std::string &r) {
              // The call takes the user id and the expiry by pointer, so the value needs a
              // variable that lives until the call returns. In the JSON body both appear as
              // numbers, without quotes.
              const int expire = 7200000;
              return o.GenerateToken(l, "self_test", &c.userId, &expire, r);
          },
          "POST", "/mservice/token-generator", "", Row::Json,
          R"({"expire":7200000,"name":"self_test","userId":20001})", "", true, true, 0, 0 });
    add({ "AddFacility", Student,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &) {
              // The single 0 is the last argument and arrives as microphone, so mixing it up with
              // camera or loudspeaker would show. The empty network text is sent as an empty
              // string, unlike the empty name and icode in the register rows.
              return o.AddFacility(l, "Debian 12", "", 1, 1, 0);
          },
          "POST", "/corvale-web/un/client/facility/add", "", Row::Json,
          R"({"camera":1,"device":"windows","loudspeaker":1,"microphone":0,"network":"","system":"Debian 12"})",
          "", true, false, 0, 0 });

    // ---- Course, courseware and classroom --------------------------------------------
    add({ "GetLatestVersion", Student,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &r) {
              return o.GetLatestVersion(l, r);
          },
          "GET", "/corvale-web/un/client/installation/package/latest/version",
          "device=windows&role=student&test=0", Row::None, "", "", true, true, 0, 0 });
    // The additional true at the end of this row is what sets it apart; the other rows leave that
    // last member at its default. The expected query changes from test=0 to test=1 and nothing
    // else does.
    add({ "GetLatestVersion test region", Student,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &r) {
              return o.GetLatestVersion(l, r);
          },
          "GET", "/corvale-web/un/client/installation/package/latest/version",
          "device=windows&role=student&test=1", Row::None, "", "", true, true, 0, 0, true });
    add({ "GetLatestVersion teacher", Teacher,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &r) {
              return o.GetLatestVersion(l, r);
          },
          "GET", "/corvale-web/un/client/installation/package/latest/version",
          "device=windows&role=teacher&test=0", Row::None, "", "", true, true, 0, 0 });
    // The support role is called "observer" in the query, so the role text cannot be derived from
    // the name of the enum value.
    add({ "GetLatestVersion support", Support,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &r) {
              return o.GetLatestVersion(l, r);
          },
          "GET", "/corvale-web/un/client/installation/package/latest/version",
          "device=windows&role=observer&test=0", Row::None, "", "", true, true, 0, 0 });
    add({ "GetAdConfig", Student,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &r) { return o.GetAdConfig(l, r); },
          "GET", "/corvale-web/uc/ad/config/get", "device=windows", Row::None, "", "", true, true, 0, 0 });
    // Sends no cookie even right after a call that did.
    add({ "GetCoursewareJs", Student,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &r) {
              // The text fetched by this first call is thrown away; the call is there to send a
              // cookie through the same object beforehand. The row describes the second request,
              // so whoever checks it has to look at the last one sent.
              std::string triggers;
              o.GetTriggers(l, triggers);
              return o.GetCoursewareJs(r);
          },
          "GET", "/corvale/courseware/js", "device=windows&role=student", Row::None, "", "", false, true, 0,
          0 });
    add({ "GetServerConfig", Student,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &r) {
              return o.GetServerConfig(l, r);
          },
          "GET", "/api/course/server/config", "device=windows", Row::None, "", "", true, true, 4, 0 });
    // The support role asks under /api/client while the student row above uses /api; the query is
    // the same for both.
    add({ "GetServerConfig support", Support,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &r) {
              return o.GetServerConfig(l, r);
          },
          "GET", "/api/client/course/server/config", "device=windows", Row::None, "", "", true, true, 4, 0 });
    add({ "GetCoursewareResource", Student,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &r) {
              // The two flags become 1 and 0 in the query, and a courseType of -1 means that the
              // parameter is left out.
              return o.GetCoursewareResource(l, "cls-1001", r, true, false, -1);
          },
          "GET", "/mservice/courseware-service/resource/download",
          "courseId=cls-1001&develop=1&isRecord=0&device=windows", Row::None, "", "", true, true, 6, 0 });
    add({ "GetCoursewareResource courseType 0", Student,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &r) {
              // 0 is a real course type and must be sent; a test for "greater than 0" in the
              // client would lose it. The flags are the reverse of the row above, so swapping them
              // in the client would fail.
              return o.GetCoursewareResource(l, "cls-1001", r, false, true, 0);
          },
          "GET", "/mservice/courseware-service/resource/download",
          "courseId=cls-1001&develop=0&isRecord=1&courseType=0&device=windows", Row::None, "", "", true, true,
          6, 0 });
    add({ "GetCourseInfo", Student,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &r) {
              // The same classroom id is called classroomId here but courseId in the resource
              // download above; each route has its own name for it.
              return o.GetCourseInfo(l, "cls-1001", r);
          },
          "GET", "/api/client/course/info", "classroomId=cls-1001&device=windows", Row::None, "", "", true,
          true, 5, 0 });
    add({ "GetCourseInfoList", Student,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &r) {
              // Both times are too large for 32 bits. Cut to 32 bits, 5000000000 would go out as
              // 705032704, so the row fails if a narrower type slips in anywhere on the way.
              return o.GetCourseInfoList(l, 5000000000LL, 6000000000123LL, r);
          },
          "GET", "/api/course/info/list", "start_time=5000000000&end_time=6000000000123&device=windows",
          Row::None, "", "", true, true, 5, 0 });
    add({ "GetTeacherPermission", Student,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &r) {
              return o.GetTeacherPermission(l, "3001", r);
          },
          "GET", "/standby/teacher/permission", "teacherId=3001&device=windows", Row::None, "", "", true,
          true, 5, 0 });
    add({ "GetStudentCourseList", Student,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &r) {
              // -1 stands for "not given": both level and phase_id are missing from the query.
              return o.GetStudentCourseList(l, 1, r, -1, -1);
          },
          "GET", "/corvale-web/course/info/version2/get/student/course/info/list", "type=1&device=windows",
          Row::None, "", "", true, true, 5, 0 });
    add({ "GetStudentCourseList level 0 phase 0", Student,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &r) {
              // With 0 both parameters are sent, which separates a real zero from the -1 of the
              // row above.
              return o.GetStudentCourseList(l, 1, r, 0, 0);
          },
          "GET", "/corvale-web/course/info/version2/get/student/course/info/list",
          "type=1&level=0&phase_id=0&device=windows", Row::None, "", "", true, true, 5, 0 });
    add({ "GetIntensivePhaseStatus", Student,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &r) {
              // The two numbers differ, so a swap of level and phase_id would be noticed.
              return o.GetIntensivePhaseStatus(l, 1, 501, r);
          },
          "GET", "/corvale-web/course/info/version2/get/student/intensive/phase/status",
          "level=1&phase_id=501&device=windows", Row::None, "", "", true, true, 10, 0 });
    add({ "GetStageTestInfo", Student,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &r) {
              return o.GetStageTestInfo(l, r);
          },
          "GET", "/corvale-web/uc/stage/test/get/info", "device=windows", Row::None, "", "", true, true, 11,
          0 });
    add({ "GetClassroomInfo", Student,
          [](CKXObject &o, const Ctx &c, const std::string &l, std::string &r) {
              // The call takes the course type before the start time, while the query lists
              // startTime first. {start} is replaced by expand with the same lessonStart that is
              // passed here.
              return o.GetClassroomInfo(l, 1, c.lessonStart, r, true, false);
          },
          "GET", "/mservice/courseware-service/classroom/info",
          "startTime={start}&courseType=1&develop=1&history=0&device=windows", Row::None, "", "", true, true,
          0, 0 });
    add({ "GetAiCoursewareInfo", Student,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &r) {
              // The value 15 for the course type differs from the three ones before it and so
              // marks its place in the query. Level, unit and lesson are equal here, and a swap
              // among them is caught by GetPreviewInfo instead.
              return o.GetAiCoursewareInfo(l, 1, 1, 1, 15, r);
          },
          "GET", "/mservice/courseware-service/classroom/aiCoursewareInfo",
          "level=1&unit=1&lesson=1&courseType=15&device=windows", Row::None, "", "", true, true, 0, 0 });
    add({ "GetCoursewareCheckInfo", Student,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &r) {
              // The code version comes before the courseware version in the arguments and in the
              // query; the prefixes code- and cw- keep the two apart in the comparison.
              return o.GetCoursewareCheckInfo(l, "cls-1001", "code-2.4.0", "cw-1.0.3", r);
          },
          "GET", "/mservice/courseware-service/config/coursewareCheckInfo",
          "classroomId=cls-1001&codeVersion=code-2.4.0&version=cw-1.0.3&device=windows", Row::None, "", "",
          true, true, 0, 0 });
    // Every parameter in the query; the body is the result text the call
    // starts with (empty here, as the client passes it).
    add({ "GetAiCourseInfo", Student,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &r) {
              // The space and the slash in the courseware version must arrive as %20 and %2F. The
              // expected query is one string written in pieces: the break falls inside %20, and
              // the compiler joins "cw%" and "201.0%2Fa" again, so neither piece may be edited
              // alone.
              return o.GetAiCourseInfo(l, 1, 1, 1, 15, "code-2.4.0", "cw 1.0/a", r);
          },
          "POST", "/corvale-web/uc/ai/course/aiCourseInfo",
          "device=windows&level=1&unit=1&lesson=1&courseType=15&codeVersion=code-2.4.0&coursewareVersion=cw%"
          "201.0%2Fa",
          Row::Json, "", "", true, true, 0, 0 });
    add({ "GetSupportClassroomToken", Student,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &r) {
              return o.GetSupportClassroomToken(l, "cls-1001", "svt-1", r);
          },
          "GET", "/client/classroom/support/token", "classroomId=cls-1001&svt=svt-1&device=windows",
          Row::None, "", "", true, true, 0, 0 });
    add({ "GetClassroomToken", Student,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &r) {
              // Asks by course type on a v2 path, while the support variant above passes an svt
              // value on a path without a version.
              return o.GetClassroomToken(l, "cls-1001", 1, r);
          },
          "GET", "/client/classroom/token/v2", "classroomId=cls-1001&courseType=1&device=windows", Row::None,
          "", "", true, true, 9, 0 });
    add({ "GetSupportClassroomStatus", Student,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &r) {
              return o.GetSupportClassroomStatus(l, "cls-1001", "svt-1", r);
          },
          "GET", "/client/classroom/support/status", "classroomId=cls-1001&svt=svt-1&device=windows",
          Row::None, "", "", true, true, 0, 0 });
    add({ "GetClassroomStatus", Student,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &r) {
              return o.GetClassroomStatus(l, "cls-1001", 1, r);
          },
          "GET", "/client/classroom/status/v2", "classroomId=cls-1001&courseType=1&device=windows", Row::None,
          "", "", true, true, 9, 0 });

    // ---- Evaluation, preview, material and events --------------------------------------
    add({ "GetIssueList", Student,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &r) {
              // Course type 0 is sent as it is, and the device comes before it; several of the
              // routes above put the device last.
              return o.GetIssueList(l, 0, r);
          },
          "GET", "/corvale-web/un/client/issue/list", "device=windows&courseType=0", Row::None, "", "", true,
          true, 0, 0 });
    add({ "AddIssue", Student,
          [](CKXObject &o, const Ctx &c, const std::string &l, std::string &) {
              // The targets are passed as JSON text and must appear in the body as an array, not
              // as a quoted string with escapes. The user id comes from the context while the body
              // spells out 20001, so the two have to agree.
              return o.AddIssue(l, c.userId, 1, "cls-1001", "student", "BLOCK_CAMERA_ENTIRELY",
                                "Camera covered", R"(["student"])");
          },
          "POST", "/corvale/issue/add", "", Row::Json,
          R"({"classroomId":"cls-1001","courseType":1,"detail":"Camera covered","device":"windows","role":"student","targets":["student"],"title":"BLOCK_CAMERA_ENTIRELY","userId":20001})",
          "", true, false, 0, 0 });
    add({ "GetEvaluationTags", Student,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &r) {
              // The timestamp does not fit in 32 bits, so this row also guards the width of ts.
              return o.GetEvaluationTags(l, 1767255000000LL, 1, r);
          },
          "GET", "/corvale-web/uc/client/evaluation/student/evaluation",
          "device=windows&ts=1767255000000&courseType=1", Row::None, "", "", true, true, 0, 0 });
    add({ "GetTeacherQualifyData", Student,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &r) {
              return o.GetTeacherQualifyData(l, "cls-1001", r);
          },
          "GET", "/corvale-web/uc/teacher/qualify/data", "device=windows&classroomId=cls-1001", Row::None, "",
          "", true, true, 0, 0 });
    // An empty tags text goes out as null.
    add({ "SaveEvaluation", Student,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &) {
              // The teacher tags text becomes a JSON array in the body. The scores 5 and 4 differ
              // so that the teacher's and the network's cannot be exchanged unnoticed.
              return o.SaveEvaluation(l, 1767255000000LL, 1, 5, "[11,12]", "Great class", 4, "");
          },
          "POST", "/corvale/save/student/evaluation", "", Row::Json,
          R"({"courseType":1,"networkScore":4,"networkTags":null,"teacherComment":"Great class","teacherScore":5,"teacherTags":[11,12],"ts":1767255000000})",
          "", true, false, 0, 0 });
    add({ "GetTriggers", Student,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &r) { return o.GetTriggers(l, r); },
          "GET", "/corvale-web/un/client/triggers", "device=windows", Row::None, "", "", true, true, 0, 0 });
    add({ "SaveVipLabel", Student,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &r) {
              // Saves with a GET, and its query carries no device, unlike most of the GET rows
              // around it.
              return o.SaveVipLabel(l, 1, r);
          },
          "GET", "/corvale-web/uc/client/label/save/vip", "labelType=1", Row::None, "", "", true, true, 0,
          0 });
    add({ "GetPreviewInfo", Student,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &r) {
              // The student and the start time are taken by pointer, so they need variables that
              // outlive the call. Level 1, unit 2 and lesson 3 differ, which pins their order.
              const long studentId = 20001;
              const int64_t start = 1767255000000LL;
              return o.GetPreviewInfo(l, &studentId, &start, 1, 1, 2, 3, r);
          },
          "GET", "/previews/v1/info",
          "device=windows&studentId=20001&classStartTime=1767255000000&courseType=1&level=1&unit=2&lesson=3",
          Row::None, "", "", true, true, 8, 0 });
    add({ "UploadPreviewScore", Student,
          [](CKXObject &o, const Ctx &c, const std::string &l, std::string &r) {
              // The id becomes part of the path, which ends in a slash, and does not appear in the
              // form. The voice file is the form's only field.
              const long courseMapId = 42;
              return o.UploadPreviewScore(l, &courseMapId, c.voiceFile, r);
          },
          "POST", "/previews/v1/score/42/", "device=windows", Row::Form, R"({"file":"@voice.wav"})", "file",
          true, true, 0, 0 });
    add({ "GetPreviewScore", Student,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &r) {
              // Two ids that must not be swapped: 7001 goes into the path and 20001 into the
              // query.
              const long previewCourseId = 7001;
              const long studentId = 20001;
              return o.GetPreviewScore(l, &previewCourseId, &studentId, r);
          },
          "GET", "/previews/v1/score/submit/7001/", "device=windows&studentId=20001", Row::None, "", "", true,
          true, 0, 0 });
    add({ "AddEvent", Student,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &) {
              return o.AddEvent(l, kEvent);
          },
          "POST", "/track/addEvent", "device=windows", Row::Json, kEvent.c_str(), "", true, false, 0, 0 });
    add({ "AddEvent signed out", Student,
          [](CKXObject &o, const Ctx &, const std::string &, std::string &) {
              // An empty login text selects the path for users who are not signed in, and no
              // cookie is expected. The event itself is passed on as in the row above.
              return o.AddEvent("", kEvent);
          },
          "POST", "/track/nonAuthentic/addEvent", "device=windows", Row::Json, kEvent.c_str(), "", false,
          false, 0, 0 });
    add({ "GenerateMaterialRecord", Student,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &r) {
              // Form fields are text, so the number 501 is expected as "501", whereas numbers in
              // the JSON bodies stay without quotes.
              return o.GenerateMaterialRecord(l, "cls-1001", 501, r);
          },
          "POST", "/material/api/record/generateRecord", "device=windows", Row::Form,
          R"({"classroomId":"cls-1001","materialId":"501"})", "classroomId,materialId", true, true, 0, 0 });
    add({ "GenerateAiMaterialRecord", Student,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &r) {
              // Here the device travels inside the form and the query is empty. The comma list
              // begins with it, although the sorted JSON text has courseType first.
              return o.GenerateAiMaterialRecord(l, 501, 1, 1, 1, 15, r);
          },
          "POST", "/material/api/record/aiGenerateRecord", "", Row::Form,
          R"({"courseType":"15","device":"windows","lesson":"1","level":"1","materialId":"501","unit":"1"})",
          "device,courseType,lesson,level,materialId,unit", true, true, 0, 0 });
    add({ "QueryMaterial", Student,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &r) {
              return o.QueryMaterial(l, "cls-1001", r);
          },
          "GET", "/material/api/query", "device=windows&classroomId=cls-1001", Row::None, "", "", true, true,
          0, 0 });
    add({ "QueryAiMaterial", Student,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &r) {
              return o.QueryAiMaterial(l, 1, 1, 1, 15, r);
          },
          "GET", "/material/api/aiQuery", "level=1&unit=1&lesson=1&courseType=15&device=windows", Row::None,
          "", "", true, true, 0, 0 });
    add({ "UpdateMaterialRecord", Student,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &r) {
              // The record text is sent unchanged as the body, as in AddEvent, but this call also
              // returns a result text.
              return o.UpdateMaterialRecord(l, kRecord, r);
          },
          "POST", "/material/api/record/update", "device=windows", Row::Json, kRecord.c_str(), "", true, true,
          0, 0 });
    add({ "ScoreMaterial", Student,
          [](CKXObject &o, const Ctx &c, const std::string &l, std::string &r) {
              // The caller sets four members; deviceType appears in the expected form without
              // being set here, so the client adds it. The file leads the comma list, ahead of the
              // text fields.
              ReviewScoreParams params;
              params.recordId = "rec-1";
              params.questionId = "9001";
              params.answerId = "9101";
              params.filePath = c.voiceFile;
              return o.ScoreMaterial(l, params, r);
          },
          "POST", "/material/api/score", "device=windows", Row::Form,
          R"({"answerId":"9101","deviceType":"windows","file":"@voice.wav","questionId":"9001","recordId":"rec-1"})",
          "file,answerId,deviceType,questionId,recordId", true, true, 0, 0 });
    add({ "ChooseGameMaterial", Student,
          [](CKXObject &o, const Ctx &, const std::string &l, std::string &r) {
              return o.ChooseGameMaterial(l, "cls-1001", r);
          },
          "GET", "/wservice/courseware/practice/chooseGameMaterial", "device=windows&classroomId=cls-1001",
          Row::None, "", "", true, true, 0, 0 });
    add({ "UploadClassScore", Student,
          [](CKXObject &o, const Ctx &c, const std::string &l, std::string &r) {
              // 3 arrives as type and 7 as id. The two differ because both are plain numbers
              // standing side by side in the call, where a swap would compile without complaint.
              return o.UploadClassScore(l, "cls-1001", c.voiceFile, "red", 3, 7, r);
          },
          "POST", "/corvale/score", "", Row::Form,
          R"({"classroomId":"cls-1001","content":"red","file":"@voice.wav","id":"7","type":"3"})",
          "file,classroomId,content,id,type", true, true, 0, 0 });
    return rows;
}
} // namespace

const std::vector<OperationRow> &operationRows()
{
    // The table is built on the first call and kept until the program ends, so references to its
    // rows stay valid. The first call must not come from the initialisation of a global in another
    // source file: the strings at the top of this file might not exist yet, and their order across
    // files is not fixed.
    static const std::vector<OperationRow> rows = buildRows();
    return rows;
}

std::string loginInfoFor(UserType role, const OperationContext &context)
{
    // The three roles keep their token under different keys; any role that is neither student nor
    // teacher falls through to "token".
    const char *key = role == UserType_Student ? "passToken"
        : role == UserType_Teacher             ? "serviceToken"
                                               : "token";
    // A student with id 20001 and token abc gives {"userId":20001,"passToken":"abc"}. The token is
    // inserted without escaping, so it must contain no quotation mark or backslash.
    return "{\"userId\":" + std::to_string(context.userId) + ",\"" + key + "\":\"" + context.token + "\"}";
}

QString expand(const char *text, const OperationContext &context)
{
    // Read as UTF-8 because some expected bodies contain Chinese area names; a Latin-1 conversion
    // would garble them.
    QString out = QString::fromUtf8(text);
    // Replaces each occurrence and leaves texts without a placeholder as they are, so any expected
    // text can be passed through here. The values are inserted raw, without the percent-encoding a
    // query might need.
    out.replace(QLatin1String("{token}"), QString::fromStdString(context.token));
    // With a lesson start of 1767255000000, "startTime={start}&courseType=1" becomes
    // "startTime=1767255000000&courseType=1".
    out.replace(QLatin1String("{start}"), QString::number(context.lessonStart));
    return out;
}
