/*
 * Reads the version block of a program file and answers string queries against it. Create fetches
 * the raw block, takes language and code page from its translation entry and hands all three to
 * the private constructor; a failure at one of these steps gives nullptr and no object. The string
 * getters pass a fixed entry name to GetStringValue, which walks its fallbacks anew on each call,
 * since no result is cached. GetModuleVersionInfo applies the same path to the running program's
 * own file.
 */
#include "common/FileVersionInfo.h"

#include "common/CommonAPI.h"

#include "ModulePath.h"
#include "VersionResource.h"

#include <cstdio>
#include <cstdlib>

namespace CommonAPI {

CFileVersionInfo *CFileVersionInfo::Create(const std::wstring &path)
{
    std::string block;
    if (!winapi::GetFileVersionInfo(WideToUtf8(path), block))
        return nullptr;
    std::string translation;
    if (!winapi::VerQueryValue(block, "\\VarFileInfo\\Translation", translation))
        return nullptr;
    unsigned int language = 0, codePage = 0;
    // Both numbers are hexadecimal and both must be present: "0804 04b0" gives language 0x0804 and
    // code page 1200, while a text with one number fails.
    if (std::sscanf(translation.c_str(), "%x %x", &language, &codePage) != 2)
        return nullptr;
    return new CFileVersionInfo(std::move(block), static_cast<uint16_t>(language),
                                static_cast<uint16_t>(codePage));
}

CFileVersionInfo::CFileVersionInfo(std::string block, uint16_t language, uint16_t codePage)
    : m_block(std::move(block))
    , m_language(language)
    , m_codePage(codePage)
{
    // The result is not checked, so a block without a root entry still yields a usable object for
    // the string getters.
    winapi::VerQueryValue(m_block, "\\", m_fixedFileInfo);
}

CFileVersionInfo::~CFileVersionInfo() = default;

std::wstring CFileVersionInfo::GetStringValue(const char *name) const
{
    const uint16_t userLanguage = winapi::GetUserDefaultLangID();
    // Each pair becomes eight hexadecimal digits in the path: 0x0804 with 1200 gives "080404b0",
    // and 1252 is printed as "04e4". The first table that holds the entry wins.
    const uint16_t tries[4][2] = {
        { m_language, m_codePage }, { userLanguage, m_codePage }, { m_language, 1252 }, { userLanguage, 1252 }
    };
    for (const auto &t : tries) {
        char subBlock[256];
        std::snprintf(subBlock, sizeof(subBlock), "\\StringFileInfo\\%04x%04x\\%s", t[0], t[1], name);
        std::string value;
        if (winapi::VerQueryValue(m_block, subBlock, value))
            return Utf8ToWide(value);
    }
    return std::wstring();
}

std::wstring CFileVersionInfo::CompanyName() const
{
    return GetStringValue("CompanyName");
}
std::wstring CFileVersionInfo::CompanyShortName() const
{
    return GetStringValue("CompanyShortName");
}
std::wstring CFileVersionInfo::ProductName() const
{
    return GetStringValue("ProductName");
}
std::wstring CFileVersionInfo::ProductShortName() const
{
    return GetStringValue("ProductShortName");
}
std::wstring CFileVersionInfo::InternalName() const
{
    return GetStringValue("InternalName");
}
std::wstring CFileVersionInfo::ProductVersion() const
{
    return GetStringValue("ProductVersion");
}
std::wstring CFileVersionInfo::PrivateBuild() const
{
    return GetStringValue("PrivateBuild");
}
std::wstring CFileVersionInfo::SpecialBuild() const
{
    return GetStringValue("SpecialBuild");
}
std::wstring CFileVersionInfo::Comments() const
{
    return GetStringValue("Comments");
}
std::wstring CFileVersionInfo::OriginalFilename() const
{
    return GetStringValue("OriginalFilename");
}
std::wstring CFileVersionInfo::FileDescription() const
{
    return GetStringValue("FileDescription");
}
std::wstring CFileVersionInfo::FileVersion() const
{
    return GetStringValue("FileVersion");
}
std::wstring CFileVersionInfo::LegalCopyright() const
{
    return GetStringValue("LegalCopyright");
}
std::wstring CFileVersionInfo::LegalTrademarks() const
{
    return GetStringValue("LegalTrademarks");
}
std::wstring CFileVersionInfo::LastChange() const
{
    return GetStringValue("LastChange");
}

bool CFileVersionInfo::IsOfficialBuild() const
{
    // Only the exact text "1" counts; a missing entry reads as an empty string and so gives false.
    return GetStringValue("Official Build") == L"1";
}

CFileVersionInfo *GetModuleVersionInfo()
{
    // Keeps the build's block in every program that asks for its own version.
    volatile const char *ownBlock = winapi::ModuleVersionBlock();
    (void)ownBlock;
    return CFileVersionInfo::Create(Utf8ToWide(winapi::GetModuleFileName()));
}

} // namespace CommonAPI
