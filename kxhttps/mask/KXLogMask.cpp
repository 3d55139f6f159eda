#include "KXLogMask.h"
#include "KXUtf8.h"

#include <cctype>
#include <string_view>

namespace kxHttp {

namespace {
bool isNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool endsWith(std::string_view s, std::string_view suffix)
{
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// True when `c` is one of the `stops` (a NUL byte in the text is none of them).
bool isStop(char c, std::string_view stops)
{
    return stops.find(c) != std::string_view::npos;
}

// The name test on a view of the text: every log line runs it for each word of
// the reply, so it neither copies the word nor lowers it into a new string.
bool isSecretName(std::string_view name)
{
    if (endsWith(name, "Token") || endsWith(name, "token"))
        return true;
    static constexpr std::string_view password = "password";
    if (name.size() < password.size())
        return false;
    for (size_t at = 0; at + password.size() <= name.size(); ++at) {
        size_t k = 0;
        while (k < password.size() && std::tolower(static_cast<unsigned char>(name[at + k])) == password[k])
            ++k;
        if (k == password.size())
            return true;
    }
    return false;
}

// End of a JSON string value starting at `pos` (just after its opening quote);
// an escaped quote (\" inside escaped JSON) closes it when `escapedQuote`.
size_t stringValueEnd(const std::string &text, size_t pos, bool escapedQuote)
{
    while (pos < text.size()) {
        if (escapedQuote) {
            if (text[pos] == '\\' && pos + 1 < text.size() && text[pos + 1] == '"')
                return pos;
            ++pos;
        } else {
            if (text[pos] == '\\') {
                pos += 2;
                continue;
            }
            if (text[pos] == '"')
                return pos;
            ++pos;
        }
    }
    return text.size();
}

// End (one past the closing bracket) of the object or array opening at `pos`.
// Inside escaped JSON text the quotes of its strings are \" themselves.
size_t bracketEnd(const std::string &text, size_t pos, bool escapedQuote)
{
    int depth = 0;
    bool inString = false;
    while (pos < text.size()) {
        const char c = text[pos];
        if (escapedQuote) {
            if (c == '\\' && pos + 1 < text.size() && text[pos + 1] == '"') {
                inString = !inString;
                pos += 2;
                continue;
            }
        } else if (inString && c == '\\') {
            pos += 2;
            continue;
        } else if (c == '"') {
            inString = !inString;
            ++pos;
            continue;
        }
        if (!inString) {
            if (c == '{' || c == '[')
                ++depth;
            else if (c == '}' || c == ']') {
                if (--depth == 0)
                    return pos + 1;
            }
        }
        ++pos;
    }
    return text.size();
}

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Skips JSON white space. Inside escaped JSON text its line breaks and tabs
// stand as the escapes \n, \r and \t, which are skipped too.
size_t skipSpaces(const std::string &text, size_t pos, bool escaped)
{
    while (pos < text.size()) {
        if (isJsonSpace(text[pos]))
            ++pos;
        else if (escaped && text[pos] == '\\' && pos + 1 < text.size()
                 && (text[pos + 1] == 'n' || text[pos + 1] == 'r' || text[pos + 1] == 't'))
            pos += 2;
        else
            break;
    }
    return pos;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A "\uXXXX" escape at `pos`, or "\\uXXXX" as it stands inside escaped JSON
// text: its length (0 when there is none) and its UTF-16 unit.
size_t unicodeEscape(const std::string &text, size_t pos, unsigned &unit)
{
    size_t p = pos;
    if (p >= text.size() || text[p] != '\\')
        return 0;
    ++p;
    if (p < text.size() && text[p] == '\\')
        ++p;
    if (p + 5 > text.size() || text[p] != 'u')
        return 0;
    unit = 0;
    for (size_t k = p + 1; k < p + 5; ++k) {
        const int digit = hexValue(text[k]);
        if (digit < 0)
            return 0;
        unit = unit * 16 + static_cast<unsigned>(digit);
    }
    return p + 5 - pos;
}

// End of the word at `pos`: name characters and \u escapes. The name it
// spells, escapes decoded, goes to `decoded` when it holds an escape (it is
// left empty otherwise: the word is then its own name).
size_t wordEnd(const std::string &text, size_t pos, std::string &decoded)
{
    decoded.clear();
    bool escapes = false;
    size_t end = pos;
    while (end < text.size()) {
        unsigned unit = 0;
        if (isNameChar(text[end])) {
            decoded.push_back(text[end++]);
            continue;
        }
        const size_t length = unicodeEscape(text, end, unit);
        if (length == 0)
            break;
        escapes = true;
        end += length;
        unsigned low = 0;
        const size_t lowLength = unit >= 0xD800 && unit < 0xDC00 ? unicodeEscape(text, end, low) : 0;
        if (lowLength && low >= 0xDC00 && low < 0xE000) {
            AppendUtf8(decoded, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
            end += lowLength;
        } else {
            AppendUtf8(decoded, unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit);
        }
    }
    if (!escapes)
        decoded.clear();
    return end;
}
} // namespace

bool IsSecretName(const std::string &name)
{
    return isSecretName(name);
}

std::string MaskSecrets(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    const size_t n = text.size();
    std::string decoded;
    unsigned unit = 0;
    while (i < n) {
        const bool wordStart = isNameChar(text[i]) || unicodeEscape(text, i, unit) > 0;
        if (!wordStart || (i > 0 && isNameChar(text[i - 1]))) {
            out.push_back(text[i++]);
            continue;
        }
        // Names are compared as the JSON reader sees them, after their \u
        // escapes are decoded.
        const size_t end = wordEnd(text, i, decoded);
        const std::string_view word(text.data() + i, end - i);
        out.append(word.data(), word.size());
        i = end;
        if (!isSecretName(decoded.empty() ? word : std::string_view(decoded)))
            continue;

        // After the name: a closing quote (plain or escaped), spaces, then
        // ':' (JSON member) or '=' (pair).
        size_t p = i;
        bool quotedName = false;
        bool escapedName = false;
        if (p < n && text[p] == '"') {
            quotedName = true;
            ++p;
        } else if (p + 1 < n && text[p] == '\\' && text[p + 1] == '"') {
            quotedName = true;
            escapedName = true;
            p += 2;
        }
        p = skipSpaces(text, p, escapedName);
        if (p >= n || (text[p] != ':' && text[p] != '='))
            continue;
        const bool pair = text[p] == '=' && !quotedName;
        if (text[p] == '=' && quotedName)
            continue;
        ++p;
        if (pair) {
            // name=value up to the next separator of cookies, forms and queries.
            size_t v = p;
            while (v < n && !isStop(text[v], ";&\" \r\n,}\\"))
                ++v;
            out.append(text, i, p - i);
            out.append(kMaskedSecret);
            i = v;
            continue;
        }
        p = skipSpaces(text, p, escapedName);
        if (p >= n)
            continue;
        if (text[p] == '"' || (text[p] == '\\' && p + 1 < n && text[p + 1] == '"')) {
            const bool escaped = text[p] == '\\';
            const size_t open = p + (escaped ? 2 : 1);
            const size_t close = stringValueEnd(text, open, escaped);
            out.append(text, i, open - i);
            out.append(kMaskedSecret);
            i = close;
            continue;
        }
        if (text[p] == '{' || text[p] == '[') {
            // A structured value under a secret name is masked whole.
            out.append(text, i, p - i);
            out.append(kMaskedSecret);
            i = bracketEnd(text, p, escapedName);
            continue;
        }
        // A number, literal or bare value.
        size_t v = p;
        while (v < n && !isStop(text[v], ",}] \r\n\\\""))
            ++v;
        out.append(text, i, p - i);
        out.append(kMaskedSecret);
        i = v;
    }
    return out;
}

} // namespace kxHttp
