// A compiled stand-in for the updater (a script would show its interpreter as
// its executable in /proc):
//   updater_procs lock   holds updater.lock beside itself, says "ready", waits
//   updater_procs wait   says "ready" and waits
//   anything else        writes its folder and arguments, one a line, to
//                        <itself>.args and exits (the updater's start)
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    const bool lock = argc > 1 && std::strcmp(argv[1], "lock") == 0;
    if (lock || (argc > 1 && std::strcmp(argv[1], "wait") == 0)) {
        QLockFile file(QCoreApplication::applicationDirPath() + QStringLiteral("/updater.lock"));
        if (lock && !file.tryLock(0))
            return 3;
        std::printf("ready\n");
        std::fflush(stdout);
        for (;;)
            ::pause();
    }
    QFile record(self + QStringLiteral(".args.tmp"));
    if (!record.open(QIODevice::WriteOnly))
        return 1;
    record.write(QDir::currentPath().toUtf8() + '\n');
    for (int i = 1; i < argc; ++i)
        record.write(QByteArray(argv[i]) + '\n');
    record.close();
    QFile::remove(self + QStringLiteral(".args"));
    return record.rename(self + QStringLiteral(".args")) ? 0 : 1;
}
