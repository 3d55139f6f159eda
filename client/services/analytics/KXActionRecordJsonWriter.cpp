/*
 * Turns an event into indented JSON by walking Qt's property tables instead of building a
 * QJsonObject. write first checks that it can handle the event, then merges two sorted lists of
 * entries: a process-wide one for the top level and a per-thread cached one for the event class's
 * own properties. Each entry already holds its indented, quoted key, so only the values are
 * formatted per event. When write refuses, KXActionRecordModelBase::toJson falls back to Qt's
 * writer, so both paths must give the same text.
 */
#include "services/analytics/KXActionRecordJsonWriter.h"

#include "services/analytics/KXActionRecordCommonData.h"
#include "services/analytics/KXActionRecordModelBase.h"

#include <QHash>
#include <QLocale>
#include <QMetaProperty>
#include <QVector>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {
// Must match the cases of appendField: a type accepted here but missing there would leave a key
// without a value.
bool supportedType(int type)
{
    switch (type) {
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// One entry of an object: `prefix` is the indentation, the quoted key and
// ": ", ready to append.
struct Field
{
    QString name;
    QByteArray prefix;
    int index = -1; // absolute property index
    int type = QMetaType::UnknownType;
};

// The key goes through the same escaping as a value; md5 at indent 8 gives eight spaces, then
// "md5" in quotes, a colon and a space.
QByteArray prefixOf(const QString &name, int indent)
{
    QByteArray prefix(indent, ' ');
    KXActionRecordJsonWriter::appendString(prefix, name);
    prefix += ": ";
    return prefix;
}

bool byName(const Field &a, const Field &b)
{
    return a.name < b.name; // the order in which Qt keeps object keys
}

// A single field of an unsupported type clears `supported` for the whole class, and write then
// refuses each event of it.
struct ClassFields
{
    QVector<Field> fields;
    bool supported = true;
};

// A class's own properties, sorted, as entries of the "data" object.
ClassFields ownFields(const QMetaObject *meta)
{
    ClassFields out;
    // Starting at propertyOffset skips inherited properties, so the base's two do not appear again
    // in "data". The index kept is the absolute one, which metacall expects.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        Field f;
        f.name = QString::fromLatin1(p.name());
        f.prefix = prefixOf(f.name, 8);
        f.index = i;
        f.type = p.userType();
        out.supported = out.supported && supportedType(f.type);
        out.fields.append(f);
    }
    std::sort(out.fields.begin(), out.fields.end(), byName);
    return out;
}

// Per thread, so that recorders on several threads never wait for each other.
const ClassFields &fieldsOf(const QMetaObject *meta)
{
    // Keyed by the class's meta object, so the reflection and sorting run once per class and
    // thread. write finishes with the returned reference before this thread can insert another
    // entry.
    thread_local QHash<const QMetaObject *, ClassFields> cache;
    auto it = cache.find(meta);
    if (it == cache.end())
        it = cache.insert(meta, ownFields(meta));
    return it.value();
}

// The top level: the common facts (index >= 0) and the base's entries.
enum EnvelopeEntry { EventName = -1, EventTime = -2, AuthRequired = -3, Data = -4 };

QVector<Field> envelopeOrder()
{
    QVector<Field> out;
    const QMetaObject &common = KXActionRecordCommonData::staticMetaObject;
    for (int i = common.propertyOffset(); i < common.propertyCount(); ++i) {
        const QString name = QString::fromLatin1(common.property(i).name());
        // The type is set to QString without a check, so the common properties must be declared as
        // QString for readProperty to be valid.
        out.append({ name, prefixOf(name, 4), i, QMetaType::QString });
    }
    const auto entry = [](const char *name, int which) {
        const QString key = QString::fromLatin1(name);
        return Field { key, prefixOf(key, 4), which, QMetaType::UnknownType };
    };
    out.append(entry("eventName", EventName));
    out.append(entry("eventTime", EventTime));
    out.append(entry("authRequired", AuthRequired));
    out.append(entry("data", Data));
    // Sorting mixes the common facts with the fixed entries; among the latter the order is
    // authRequired, data, eventName, eventTime.
    std::sort(out.begin(), out.end(), byName);
    return out;
}

// Reads a property into a value of its own type, without a QVariant.
template<typename T> T readProperty(const QObject *object, int index)
{
    // The property's read code stores straight into argv[0], so T must be exactly the declared
    // type; the switch in appendField ensures this for data fields.
    T value {};
    void *argv[] = { &value };
    QMetaObject::metacall(const_cast<QObject *>(object), QMetaObject::ReadProperty, index, argv);
    return value;
}

void appendInteger(QByteArray &out, qlonglong value)
{
    // The longest value, -9223372036854775808, takes 20 characters. to_chars adds no terminator,
    // so the length comes from the returned end pointer.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof(digits), value).ptr;
    out.append(digits, static_cast<int>(end - digits));
}

void appendField(QByteArray &out, const QObject *object, const Field &field)
{
    out += field.prefix;
    switch (field.type) {
    case QMetaType::QString:
        KXActionRecordJsonWriter::appendString(out, readProperty<QString>(object, field.index));
        break;
    case QMetaType::Bool:
        out += readProperty<bool>(object, field.index) ? "true" : "false";
        break;
    case QMetaType::Int:
        appendInteger(out, readProperty<int>(object, field.index));
        break;
    case QMetaType::LongLong:
        // Passing through double keeps integers exact up to 2^53; 9007199254740993 comes out as
        // 9007199254740992.
        KXActionRecordJsonWriter::appendNumber(
            out, static_cast<double>(readProperty<qlonglong>(object, field.index)));
        break;
    case QMetaType::Double:
        KXActionRecordJsonWriter::appendNumber(out, readProperty<double>(object, field.index));
        break;
    case QMetaType::Float:
        // Widening shows the float's real value: 0.1f is written as 0.10000000149011612, not 0.1.
        KXActionRecordJsonWriter::appendNumber(out,
                                               static_cast<double>(readProperty<float>(object, field.index)));
        break;
    }
}

char hexDigit(uint value)
{
    return static_cast<char>(value < 10 ? '0' + value : 'a' + value - 10);
}

char *unicodeEscape(char *p, ushort unit)
{
    *p++ = '\\';
    *p++ = 'u';
    *p++ = hexDigit((unit >> 12) & 0xf);
    *p++ = hexDigit((unit >> 8) & 0xf);
    *p++ = hexDigit((unit >> 4) & 0xf);
    *p++ = hexDigit(unit & 0xf);
    return p;
}
} // namespace

void KXActionRecordJsonWriter::appendString(QByteArray &out, const QString &text)
{
    // Room for the worst case (every unit written as \uXXXX), trimmed after.
    const int start = out.size();
    // Two quotes plus six bytes per unit; a surrogate pair needs only four bytes for its two
    // units. `p` points into this buffer, so `out` must not be resized again before the final
    // trim.
    out.resize(start + 2 + 6 * text.size());
    char *p = out.data() + start;
    *p++ = '"';
    const ushort *src = text.utf16();
    const ushort *const end = src + text.size();
    while (src != end) {
        const ushort u = *src++;
        if (u >= 0x20 && u < 0x80 && u != '"' && u != '\\') {
            *p++ = static_cast<char>(u);
        } else if (u < 0x80) {
            *p++ = '\\';
            // The backslash is already written; each case adds only the character after it.
            switch (u) {
            case '"':
                *p++ = '"';
                break;
            case '\\':
                *p++ = '\\';
                break;
            case '\b':
                *p++ = 'b';
                break;
            case '\f':
                *p++ = 'f';
                break;
            case '\n':
                *p++ = 'n';
                break;
            case '\r':
                *p++ = 'r';
                break;
            case '\t':
                *p++ = 't';
                break;
            default:
                p = unicodeEscape(p - 1, u);
            }
        } else if (u < 0x800) {
            *p++ = static_cast<char>(0xc0 | (u >> 6));
            *p++ = static_cast<char>(0x80 | (u & 0x3f));
        } else if (QChar::isHighSurrogate(u) && src != end && QChar::isLowSurrogate(*src)) {
            // Consumes the second unit too: D83D DE00 is U+1F600 and gives the bytes F0 9F 98 80.
            const uint code = QChar::surrogateToUcs4(u, *src++);
            *p++ = static_cast<char>(0xf0 | (code >> 18));
            *p++ = static_cast<char>(0x80 | ((code >> 12) & 0x3f));
            *p++ = static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            *p++ = static_cast<char>(0x80 | (code & 0x3f));
        } else if (QChar::isSurrogate(u)) {
            // A lone half of a pair has no UTF-8 form: Qt escapes it.
            p = unicodeEscape(p, u);
        } else {
            *p++ = static_cast<char>(0xe0 | (u >> 12));
            *p++ = static_cast<char>(0x80 | ((u >> 6) & 0x3f));
            *p++ = static_cast<char>(0x80 | (u & 0x3f));
        }
    }
    *p++ = '"';
    // Text "ab" reserved 14 bytes and keeps 4, quotes included.
    out.resize(static_cast<int>(p - out.constData()));
}

void KXActionRecordJsonWriter::appendNumber(QByteArray &out, double value)
{
    // JSON has no form for NaN or infinity.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    const double magnitude = std::abs(value);
    // Up to 2^53 the cast to qlonglong cannot overflow and loses nothing.
    if (std::trunc(value) == value && magnitude <= 9007199254740992.0) {
        // Qt keeps such a number as an integer (so -0 becomes 0).
        appendInteger(out, static_cast<qlonglong>(value));
    } else if (std::trunc(value) == value && magnitude <= 18446744073709551616.0) {
        // Whole numbers up to 2^64 keep plain digits: 1e19 becomes 10000000000000000000. Larger
        // ones and fractions take the shortest 'g' form, such as 1e+300 or 0.5.
        out += QByteArray::number(value, 'f', QLocale::FloatingPointShortest);
    } else {
        out += QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
    }
}

bool KXActionRecordJsonWriter::write(const KXActionRecordModelBase &event, QByteArray &out)
{
    // Both refusals come before the first append, which keeps `out` unchanged for the fallback.
    if (!event.data.isEmpty())
        return false;
    // The base's own two properties stand at the top level, not in "data".
    const bool hasFields = event.metaObject() != &KXActionRecordModelBase::staticMetaObject;
    static const ClassFields noFields;
    const ClassFields &fields = hasFields ? fieldsOf(event.metaObject()) : noFields;
    if (!fields.supported)
        return false;

    // Built once under C++'s thread-safe static initialisation and only read afterwards, so
    // threads can share it without a lock.
    static const QVector<Field> envelope = envelopeOrder();
    // Only a capacity estimate, 1600 bytes for nine fields; longer text still grows the array.
    out.reserve(out.size() + 1024 + 64 * fields.fields.size());
    out += "{\n";
    for (int i = 0; i < envelope.size(); ++i) {
        const Field &entry = envelope.at(i);
        switch (entry.index) {
        case EventName:
            out += entry.prefix;
            appendString(out, event.eventName);
            break;
        case EventTime:
            out += entry.prefix;
            appendNumber(out, static_cast<double>(event.eventTime));
            break;
        case AuthRequired:
            out += entry.prefix;
            out += event.authRequired ? "true" : "false";
            break;
        case Data:
            out += entry.prefix;
            out += "{\n";
            for (int f = 0; f < fields.fields.size(); ++f) {
                appendField(out, &event, fields.fields.at(f));
                // The comma depends on the position, since JSON allows none after the last entry.
                out += f + 1 < fields.fields.size() ? ",\n" : "\n";
            }
            out += "    }";
            break;
        default:
            // The index belongs to the common data's meta object, so the value is read from
            // commonData, not from the event.
            appendField(out, event.commonData, entry);
            break;
        }
        out += i + 1 < envelope.size() ? ",\n" : "\n";
    }
    out += "}\n";
    return true;
}
