/*
 * Chooses the text for a result code, in English for role 1 and in Chinese for every other role.
 * BuiltinErrorTexts writes into a table its caller owns, replacing entries with the same codes and
 * keeping the rest. FallbackErrorText works from the code's number alone and never looks at that
 * table, so the caller has to search it first.
 */
#include "KXErrorTexts.h"

#include "KXConstants.h"

namespace kxHttp {

bool IsEnglishRole(int role)
{
    return role == 1;
}

void BuiltinErrorTexts(int role, std::map<int, std::wstring> &table)
{
    // The commas and colons of -5001, -5003 and 28 are full-width in both languages.
    if (IsEnglishRole(role)) {
        table[0] = L"success";
        table[-5001] = L"http error，response is not a json";
        table[-5002] = L"invalid login info";
        table[-5003] = L"unknow error：invalid json key";
        table[6] = L"[6]Please check the network and try again later";
        table[7] = L"[7]Please check the network and try again later";
        table[28] = L"[28]Network connect timeout，please try it later";
    } else {
        table[0] = L"成功";
        table[-5001] = L"返回信息内容解析失败，不是json";
        table[-5002] = L"用户未登录";
        table[-5003] = L"未知错误：接口返回信息不完整";
        table[6] = L"[6]网络已断开，请检查网络，稍后重试";
        table[7] = L"[7]网络已断开，请检查网络，稍后重试";
        table[28] = L"[28]网络链接超时，请稍后重试";
    }
}

std::wstring FallbackErrorText(int code, int role)
{
    const bool english = IsEnglishRole(role);
    std::wstring text;
    // Zero, negative codes and the gaps between the ranges, such as 94 to 399, get the unknown
    // text; 404 in English gives "service error, code:[404]".
    if (code >= 1 && code <= 93)
        text = english ? L"Request data failed" : L"请求数据失败";
    else if ((code >= 400 && code <= 415) || (code >= 500 && code <= 505))
        text = english ? L"service error" : L"服务错误";
    else
        text = english ? L"unknown error" : L"未知错误";
    return text + L", code:[" + std::to_wstring(code) + L"]";
}

std::wstring FailureText(int number, int role)
{
    // Number 0 stands for no text, and this check also keeps the index inside both arrays.
    if (number < 1 || number >= KXConstants::kFailureTextCount)
        return std::wstring();
    return IsEnglishRole(role) ? KXConstants::kFailureTextsEn[number] : KXConstants::kFailureTextsZh[number];
}

} // namespace kxHttp
