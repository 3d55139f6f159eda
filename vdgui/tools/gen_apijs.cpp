// Build tool: writes api.js from its template, with the table of Qt's key
// names taken from the running Qt's own enumeration (QMetaEnum of Qt::Key),
// so that getKeyText knows every constant from Key_Escape to Key_Cancel of
// the Qt that the program is built against.
//
// Usage: gen_apijs <template> <output>. The template's line "//@KEY_TABLE@"
// is replaced by the table.
#include <QFile>
#include <QMetaEnum>
#include <QSaveFile>
#include <QSet>
#include <QTextStream>
#include <cstdio>

static QByteArray keyTable(int *count, int *constants)
{
    const QMetaEnum keys = QMetaEnum::fromType<Qt::Key>();
    QByteArray out = "var keyNames = {\n";
    QSet<int> seen;
    bool inRange = false;
    *count = 0;
    *constants = 0;
    for (int i = 0; i < keys.keyCount(); ++i) {
        const QByteArray name = keys.key(i);
        if (name == "Key_Escape")
            inRange = true;
        if (!inRange)
            continue;
        const int value = keys.value(i);
        ++*constants;
        // Aliases (Key_Any is Key_Space): the first name in the enumeration wins.
        if (!seen.contains(value)) {
            seen.insert(value);
            out += "    " + QByteArray::number(value) + ": \"" + name.mid(4) + "\",\n";
            ++*count;
        }
        if (name == "Key_Cancel")
            break;
    }
    out += "};\n";
    return out;
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen_apijs <template> <output>\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "gen_apijs: cannot read %s\n", argv[1]);
        return 1;
    }
    QByteArray text = in.readAll();
    int count = 0;
    int constants = 0;
    const QByteArray table = keyTable(&count, &constants);
    if (!text.contains("//@KEY_TABLE@\n") || count == 0) {
        std::fprintf(stderr, "gen_apijs: no table marker or no keys\n");
        return 1;
    }
    text.replace("//@KEY_TABLE@\n", table);
    QSaveFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
        std::fprintf(stderr, "gen_apijs: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("api.js: %d key constants, %d distinct codes\n", constants, count);
    return 0;
}
