#pragma once

#include <QByteArray>
#include <QString>

class KXActionRecordModelBase;

// Writes an event's JSON text directly, byte for byte as Qt's indented
// document writer gives it (keys in QString order, four-space indentation,
// UTF-8, Qt's escapes and number forms). Qt 5 builds a container per object
// first, which costs about a microsecond per key on the recorder's thread;
// this keeps handing in an event cheap. Any thread; no shared state but a
// per-thread cache of each event class's field order.
class KXActionRecordJsonWriter
{
public:
    // Appends the event's JSON text to `out`. False (and `out` untouched)
    // when the event holds what only Qt's writer handles: extra data from
    // setData, or a data field of a type other than QString, bool, int,
    // qlonglong, double and float.
    static bool write(const KXActionRecordModelBase &event, QByteArray &out);

    // The JSON forms Qt writes for a string (with its quotes) and a number.
    static void appendString(QByteArray &out, const QString &text);
    static void appendNumber(QByteArray &out, double value);
};
