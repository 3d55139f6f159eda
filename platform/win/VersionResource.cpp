/*
 * Finds a marked text block inside a program file, looks up single entries in it and turns the
 * environment's locale into a language id. GetFileVersionInfo maps the file and hands the bytes to
 * findBlock, which copies the text between the marks; VerQueryValue works on that copy, so the
 * file is no longer needed by then. Nothing is shared between calls.
 */
#include "VersionResource.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace winapi {
namespace {

// The marks are put together at run time, so that the reader's own code does
// not hold them and is never taken for a block.
std::string beginMark()
{
    return std::string("\n#TOVREL:VERSION") + "INFO:BEGIN#\n";
}

std::string endMark()
{
    return std::string("\n#TOVREL:VERSION") + "INFO:END#\n";
}

// A block is at most this long; a begin mark without an end this close is not one.
constexpr size_t kMaxBlock = 64 * 1024;

bool findBlock(const char *data, size_t size, std::string &block)
{
    const std::string begin = beginMark();
    const std::string end = endMark();
    const char *p = data;
    const char *last = data + size;
    while (p < last) {
        const void *hit = ::memmem(p, static_cast<size_t>(last - p), begin.data(), begin.size());
        if (!hit)
            return false;
        const char *body = static_cast<const char *>(hit) + begin.size();
        const size_t window = std::min<size_t>(kMaxBlock, static_cast<size_t>(last - body));
        const void *stop = ::memmem(body, window, end.data(), end.size());
        if (stop) {
            block.assign(body, static_cast<const char *>(stop) - body);
            // The line break after the last entry is part of the end mark, so it is put back here.
            block += '\n';
            return true;
        }
        // The search goes on right behind the rejected begin mark, not behind its window, so a
        // complete block that starts within those 64 KiB is still found.
        p = body;
    }
    return false;
}

} // namespace

bool GetFileVersionInfo(const std::string &path, std::string &block)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st
    {
    };
    bool found = false;
    // mmap refuses a length of zero, so an empty file ends here with false.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        const size_t size = static_cast<size_t>(st.st_size);
        void *map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            found = findBlock(static_cast<const char *>(map), size, block);
            ::munmap(map, size);
        }
    }
    ::close(fd);
    return found;
}

bool VerQueryValue(const std::string &block, const std::string &subBlock, std::string &value)
{
    size_t start = 0;
    while (start < block.size()) {
        size_t eol = block.find('\n', start);
        if (eol == std::string::npos)
            eol = block.size();
        // The '=' may belong to a later line when this one has none, hence the test against eol.
        // Comparing the length makes the whole name match: for the line "\=1.0 2.0" and the name
        // "\" it is 1, and the value is "1.0 2.0".
        const size_t eq = block.find('=', start);
        if (eq != std::string::npos && eq < eol && eq - start == subBlock.size()
            && ::strncasecmp(block.data() + start, subBlock.data(), subBlock.size()) == 0) {
            value = block.substr(eq + 1, eol - eq - 1);
            return true;
        }
        start = eol + 1;
    }
    return false;
}

uint16_t GetUserDefaultLangID()
{
    static const struct
    {
        const char *locale;
        uint16_t id;
    } known[] = {
        { "zh_CN", 0x0804 }, { "zh_SG", 0x1004 }, { "zh_TW", 0x0404 }, { "zh_HK", 0x0c04 },
        { "en_US", 0x0409 }, { "en_GB", 0x0809 }, { "ja_JP", 0x0411 }, { "ko_KR", 0x0412 },
        { "de_DE", 0x0407 }, { "fr_FR", 0x040c },
    };
    // The first variable that is set and not empty decides alone, so LC_ALL=C gives 0x0409
    // whatever LANG says. Five characters are compared below, so "de_DE.UTF-8" gives 0x0407.
    const char *locale = nullptr;
    for (const char *name : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        const char *v = std::getenv(name);
        if (v && *v) {
            locale = v;
            break;
        }
    }
    if (locale) {
        for (const auto &k : known) {
            if (std::strncmp(locale, k.locale, 5) == 0)
                return k.id;
        }
    }
    return 0x0409;
}

} // namespace winapi
