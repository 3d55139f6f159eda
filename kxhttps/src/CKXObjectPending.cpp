// Temporary bodies of the operations that later work fills in: the REST
// operations (each group in its own CKXObject*.cpp) and the download. Each
// returns kNotBuiltIn without a request, so the library links and callers get
// a failure code. Move an operation out of this file when it is implemented.
#include "CKXObject.h"

namespace kxHttp {

int CKXObject::GetAreaCodes(std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::RegisterPhone(const std::string &, const std::string &, const std::string &, const std::string &, const std::string &, int)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::IdRegisterPhone(const std::string &, const std::string &, const std::string &, const std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::GetRegisterCode(const std::string &, const std::string &, const std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::IdGetRegisterCode(const std::string &, const std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::Login(const std::string &, const std::string &, const std::string &, const std::string &, std::string &, int, int)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::GetLoginCode(const std::string &, const std::string &, const std::string &, std::string &, int)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::ResetPassword(const std::string &, const std::string &, const std::string &, const std::string &, const std::string &, int)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::GetResetPasswordCode(const std::string &, const std::string &, const std::string &, int)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::Logout(const std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::CheckLogin(int, const std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::GetUserInfo(const std::string &, std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::UpdateStudentInfo(const std::string &, const std::string &, int64_t)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::CheckPhone(const std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::GenerateToken(const std::string &, const std::string &, const int *, const int *, std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::AddFacility(const std::string &, const std::string &, const std::string &, int, int, int)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::GetLatestVersion(const std::string &, std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::GetAdConfig(const std::string &, std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::GetCoursewareJs(std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::GetServerConfig(const std::string &, std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::GetCoursewareResource(const std::string &, const std::string &, std::string &, bool, bool, int)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::GetCourseInfo(const std::string &, const std::string &, std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::GetCourseInfoList(const std::string &, int64_t, int64_t, std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::GetTeacherPermission(const std::string &, const std::string &, std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::Download(const std::string &, const std::wstring &, const std::wstring &, const std::string &, double, int)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::GetStudentCourseList(const std::string &, int, std::string &, int, int)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::GetIntensivePhaseStatus(const std::string &, int, int, std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::GetStageTestInfo(const std::string &, std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::GetClassroomInfo(const std::string &, unsigned int, int64_t, std::string &, bool, bool)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::GetAiCoursewareInfo(const std::string &, int, int, int, unsigned int, std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::GetCoursewareCheckInfo(const std::string &, std::string, std::string, std::string, std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::GetAiCourseInfo(const std::string &, int, int, int, unsigned int, const std::string &, const std::string &, std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::GetSupportClassroomToken(const std::string &, const std::string &, const std::string &, std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::GetClassroomToken(const std::string &, const std::string &, int, std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::GetSupportClassroomStatus(const std::string &, const std::string &, const std::string &, std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::GetClassroomStatus(const std::string &, const std::string &, int, std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::GetIssueList(const std::string &, int, std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::AddIssue(const std::string &, int, int, const std::string &, const std::string &, const std::string &, const std::string &, const std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::GetEvaluationTags(const std::string &, int64_t, int, std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::GetTeacherQualifyData(const std::string &, const std::string &, std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::SaveEvaluation(const std::string &, int64_t, int, int, const std::string &, const std::string &, int, const std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::GetTriggers(const std::string &, std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::SaveVipLabel(const std::string &, int, std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::GetPreviewInfo(const std::string &, const long *, const int64_t *, unsigned int, unsigned int, unsigned int, unsigned int, std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::UploadPreviewScore(const std::string &, const long *, const std::string &, std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::GetPreviewScore(const std::string &, const long *, const long *, std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::AddEvent(const std::string &, const std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::GenerateMaterialRecord(const std::string &, const std::string &, int, std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::GenerateAiMaterialRecord(const std::string &, int, int, int, int, int, std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::QueryMaterial(const std::string &, const std::string &, std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::QueryAiMaterial(const std::string &, int, int, int, unsigned int, std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::UpdateMaterialRecord(const std::string &, const std::string &, std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::ScoreMaterial(const std::string &, const ReviewScoreParams &, std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::ChooseGameMaterial(const std::string &, const std::string &, std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

int CKXObject::UploadClassScore(const std::string &, const std::string &, const std::string &, const std::string &, int, int, std::string &)
{
    const CallScope scope(*this);
    return kNotBuiltIn;
}

} // namespace kxHttp
