/*
 * Checks an argument list, hands "x" to extractZip and "u" to updateZip, and returns their exit
 * code. The two wrappers at the end build such lists and go through run, so their input meets the
 * same checks as a direct call. Wide arguments become UTF-8 here, before the zip code gets them,
 * and a malformed list ends in CommandLineError before either zip function is called.
 */
#include "ArchiveInternal.h"

#include <archive.h>

#include <cerrno>

namespace ArchiveTool {

// The size of the code point picks the sequence length, and each trailing byte takes six bits.
// U+20AC uses the three-byte branch: 0xE0|0x02, 0x80|0x02, 0x80|0x2C, which gives E2 82 AC.
std::string toUtf8(const std::wstring &text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        uint32_t c = static_cast<uint32_t>(wc);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring fromUtf8(const std::string &text)
{
    std::wstring out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        uint32_t c = 0;
        if (lead < 0x80) {
            c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            c = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            c = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            c = lead & 0x07;
        } else {
            // A stray continuation byte or an impossible lead costs one U+FFFD and one byte;
            // decoding resumes right after it.
            out += L'\xFFFD';
            ++i;
            continue;
        }
        // A sequence cut off by the end of the text becomes one U+FFFD and ends the loop. With 4
        // bytes, i = 2 and extra = 2, the loop below would read text[4], past the last byte.
        if (i + static_cast<size_t>(extra) >= text.size() && extra > 0) {
            out += L'\xFFFD';
            break;
        }
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            c = (c << 6) | (next & 0x3F);
        }
        // Skips the lead alone, so the bytes after it are decoded afresh: C3 41 gives U+FFFD and
        // then "A".
        if (!valid) {
            out += L'\xFFFD';
            ++i;
            continue;
        }
        out += static_cast<wchar_t>(c);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

int failureCode(struct archive *a)
{
    // A null handle has no error number to ask for and gives FatalError.
    return a && archive_errno(a) == ENOMEM ? OutOfMemory : FatalError;
}

int run(const std::vector<std::wstring> &arguments, IExtractNotifer *notifier)
{
    if (arguments.size() < 2)
        return CommandLineError;
    const std::wstring &command = arguments[1];
    std::wstring outputFolder;
    bool hasOutput = false;
    std::vector<std::string> names;
    for (size_t i = 2; i < arguments.size(); ++i) {
        const std::wstring &arg = arguments[i];
        if (arg.size() > 1 && arg[0] == L'-') {
            if (arg == L"-y")
                continue; // every question is answered yes anyway: there is no console to ask
            // A second "-o" fails this test and ends in the error below, as an unknown switch
            // does.
            if (arg.compare(0, 2, L"-o") == 0 && !hasOutput) {
                outputFolder = arg.substr(2);
                hasOutput = !outputFolder.empty();
                if (!hasOutput)
                    return CommandLineError;
                continue;
            }
            return CommandLineError;
        }
        if (arg.empty())
            return CommandLineError;
        names.push_back(toUtf8(arg));
    }
    if (names.empty())
        return CommandLineError;
    if (command == L"x") {
        // One archive, and an explicit folder: a worker thread has no
        // current folder of its own to extract into.
        if (names.size() != 1 || !hasOutput)
            return CommandLineError;
        return extractZip(names.front(), toUtf8(outputFolder), notifier);
    }
    if (command == L"u") {
        if (names.size() < 2 || hasOutput)
            return CommandLineError;
        // A copy, not a reference: the erase moves the second name into the first slot.
        const std::string archivePath = names.front();
        names.erase(names.begin());
        return updateZip(archivePath, names);
    }
    return CommandLineError;
}

} // namespace ArchiveTool

// An empty folder leaves a bare "-o", which run rejects, so the result is false. A Warning counts
// as false too.
bool extractArchive(const std::wstring &archive, const std::wstring &folder, IExtractNotifer *notifier)
{
    const std::vector<std::wstring> arguments { L"exec", L"x", archive, L"-o" + folder, L"-y" };
    return ArchiveTool::run(arguments, notifier) == ArchiveTool::Success;
}

// With no files only the archive name is left, and run returns CommandLineError.
int compressFiles(const std::vector<std::wstring> &files, const std::wstring &archive,
                  IExtractNotifer *notifier)
{
    std::vector<std::wstring> arguments { L"exec", L"u", archive };
    arguments.insert(arguments.end(), files.begin(), files.end());
    arguments.push_back(L"-y");
    return ArchiveTool::run(arguments, notifier);
}
