#pragma once

#include <cstdint>
#include <string>

namespace CommonAPI {

// The version block of one program file (see VersionResource.h for where the
// block comes from). Created by Create or GetModuleVersionInfo; the creator
// deletes it. Each getter gives the string entry of its name, "" when missing.
// A string entry is looked up under, in this order: the block's own language
// and code page, the user's language with that code page, the block's language
// with code page 1252, the user's language with code page 1252.
class CFileVersionInfo final
{
public:
    // nullptr when the file has no version block (or no translation entry).
    static CFileVersionInfo *Create(const std::wstring &path);
    ~CFileVersionInfo();

    CFileVersionInfo(const CFileVersionInfo &) = delete;
    CFileVersionInfo &operator=(const CFileVersionInfo &) = delete;

    virtual std::wstring CompanyName() const;
    virtual std::wstring CompanyShortName() const;
    virtual std::wstring ProductName() const;
    virtual std::wstring ProductShortName() const;
    virtual std::wstring InternalName() const;
    virtual std::wstring ProductVersion() const;
    virtual std::wstring PrivateBuild() const;
    virtual std::wstring SpecialBuild() const;
    virtual std::wstring Comments() const;
    virtual std::wstring OriginalFilename() const;
    virtual std::wstring FileDescription() const;
    virtual std::wstring FileVersion() const;
    virtual std::wstring LegalCopyright() const;
    virtual std::wstring LegalTrademarks() const;
    virtual std::wstring LastChange() const;
    // The entry "Official Build" is "1".
    virtual bool IsOfficialBuild() const;

    uint16_t language() const { return m_language; }
    uint16_t codePage() const { return m_codePage; }
    // The fixed information (root entry): file version and product version.
    const std::string &fixedFileInfo() const { return m_fixedFileInfo; }

private:
    CFileVersionInfo(std::string block, uint16_t language, uint16_t codePage);
    std::wstring GetStringValue(const char *name) const;

    std::string m_block;
    uint16_t m_language = 0;
    uint16_t m_codePage = 0;
    std::string m_fixedFileInfo;
};

// The version block of the running program; nullptr when it has none.
CFileVersionInfo *GetModuleVersionInfo();

} // namespace CommonAPI
