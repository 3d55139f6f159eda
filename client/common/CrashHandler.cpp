/*
 * Installs the crash reporter, answers its stage callback and, at a later start, passes the notes
 * left by crashes to the application. InstallCrashHandler prepares the names and folders in fixed
 * buffers, from which the callback writes one note for each finished report. RecordCrashNotes
 * reads those notes back, hands them to recordCrash and deletes them. Writer and reader share the
 * folder, the ".note" suffix and the three keys, so a change to one side needs the same change on
 * the other.
 */
#include "common/CrashHandler.h"

#include "common/CorvaleAppBase.h"
#include "common/FileVersionInfo.h"

#include "CrashReporter.h"
#include "ModulePath.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace {

// What the callback reads, filled at install.
struct CrashContext
{
    bool upload = false;
    // Fixed arrays instead of QString, so that the callback can read them in a crashed process
    // without allocating.
    char appName[256] = {};
    char notesFolder[4096] = {};
};
CrashContext g_context;
// Kept apart from the context because it can change after install; 0 until a user id is set.
std::atomic<int> g_userId { 0 };

void copyText(char *target, std::size_t capacity, const QByteArray &text)
{
    // Longer text is cut to leave room for the terminator: 300 bytes into the 256-byte name keep
    // 255. The capacity must be at least 1, or the subtraction wraps around.
    const std::size_t n = std::min(static_cast<std::size_t>(text.size()), capacity - 1);
    std::memcpy(target, text.constData(), n);
    target[n] = '\0';
}

QString programFolder()
{
    QString dir = QString::fromStdString(winapi::GetProgramDirectory());
    while (dir.endsWith(QLatin1Char('/')) && dir.size() > 1)
        dir.chop(1);
    return dir;
}

// Before any window exists a short-lived application object shows the box;
// without a display there is only the text on standard error.
void showInstallError(const QString &text)
{
    std::fprintf(stderr, "crInstall error: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    const QString title = QStringLiteral("crInstall error");
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QMessageBox::critical(nullptr, title, text, QMessageBox::Ok);
        return;
    }
    // An application object without widgets cannot show a box, and Qt allows no second one beside
    // it.
    if (QCoreApplication::instance())
        return;
    // Qt ends the process when QApplication finds no usable display, which would turn a reported
    // install error into an abort.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    // QApplication keeps references to argc and argv, so both are declared before it and outlive
    // it.
    int argc = 1;
    char name[] = "TovrelStudent";
    char *argv[] = { name, nullptr };
    QApplication app(argc, argv);
    QMessageBox::critical(nullptr, title, text, QMessageBox::Ok);
}

// "report=<id>\napp=<name>\nuser=<id>\n", put together in the handler.
void writeNote(const char *reportId)
{
    // Fails when the folder is already there, which is the usual case, so the result is not looked
    // at.
    mkdir(g_context.notesFolder, 0755);
    crash::SafeText note;
    note.add("report=").add(reportId).add("\napp=").add(g_context.appName).add("\nuser=");
    note.addNumber(g_userId.load()).add("\n");
    crash::SafeText name;
    name.add(reportId).add(".note");
    crash::writeFile(g_context.notesFolder, name.text(), note.text(), note.length());
}

} // namespace

CrashHandlerNames CrashHandlerNamesFrom(const CommonAPI::CFileVersionInfo *info)
{
    CrashHandlerNames names;
    if (!info)
        return names;
    names.hasBlock = true;
    names.rawName = QString::fromStdWString(info->InternalName());
    // The fallback name goes to the reporter only. rawName stays empty, and that is what the notes
    // carry.
    names.appName = names.rawName.isEmpty() ? QStringLiteral("Tovrel") : names.rawName;
    names.appVersion = QString::fromStdWString(info->ProductVersion());
    if (names.appVersion.isEmpty())
        names.appVersion = QStringLiteral("1.0.0");
    return names;
}

QString CrashHandlerReportFolder()
{
    return programFolder() + QStringLiteral("/crash_dump");
}

QString CrashHandlerNotesFolder()
{
    return programFolder() + QStringLiteral("/crash_events");
}

int InstallCrashHandler(bool uploadFlag)
{
    const std::unique_ptr<CommonAPI::CFileVersionInfo> info(CommonAPI::GetModuleVersionInfo());
    const CrashHandlerNames names = CrashHandlerNamesFrom(info.get());

    crash::Settings settings;
    settings.reportFolder = QFile::encodeName(CrashHandlerReportFolder()).toStdString();
    settings.appName = names.appName.toStdString();
    settings.appVersion = names.appVersion.toStdString();
    // On failure the context stays unfilled and no callback is set, so no notes are written.
    if (crash::install(settings) != 0) {
        showInstallError(QString::fromLocal8Bit(crash::lastError()));
        return 1;
    }
    // Reports hold no copy of the logs (the sender packs the logs folder), so
    // this is only a leftover of older versions.
    QDir(CrashHandlerReportFolder() + QStringLiteral("/Logs")).removeRecursively();

    g_context.upload = uploadFlag;
    copyText(g_context.appName, sizeof(g_context.appName), names.rawName.toUtf8());
    copyText(g_context.notesFolder, sizeof(g_context.notesFolder),
             QFile::encodeName(CrashHandlerNotesFolder()));
    // Set after the context is filled: a crash may call the function right away, and it must find
    // the upload flag, name and folder in place.
    crash::setStageCallback(CrashHandlerCallback, &g_context);
    return 0;
}

int UninstallCrashHandler()
{
    // Detached before the reporter shuts down, so that no stage can reach the callback during that
    // time.
    crash::setStageCallback(nullptr, nullptr);
    return crash::uninstall();
}

int CrashHandlerCallback(const crash::StageInfo *info, void *context)
{
    // Earlier stages are passed on unchanged; only a finished report is sent and noted.
    if (!info || info->stage != crash::StageFinish)
        return crash::AnswerNextStage;
    const CrashContext *crashContext = static_cast<const CrashContext *>(context);
    // Reading the application pointer is a plain load; nothing of the
    // application is called here.
    if (crashContext && crashContext->upload && QCoreApplication::instance()) {
        // Reached only with upload switched on and an application object alive. A crash very early
        // or very late in the run therefore starts no command and leaves no note.
        crash::startCommand();
        writeNote(info->reportId);
    }
    return crash::AnswerDefault;
}

void CrashHandlerSetUserId(int userId)
{
    g_userId.store(userId);
}

void CrashHandlerSetCourier(const QStringList &command, const QString &workingDirectory)
{
    std::vector<std::string> argv;
    // The program is a file path and takes the file-name encoding, while its arguments are passed
    // as UTF-8. An empty command hands over an empty list.
    if (!command.isEmpty()) {
        argv.push_back(QFile::encodeName(command.first()).toStdString());
        for (int i = 1; i < command.size(); ++i)
            argv.push_back(command.at(i).toStdString());
    }
    crash::setCommand(argv, QFile::encodeName(workingDirectory).toStdString());
}

int RecordCrashNotes()
{
    CorvaleAppBase *app = CorvaleAppBase::instance();
    // The notes stay on disk, to be picked up by a later call that has an application.
    if (!app)
        return 0;
    const QDir notes(CrashHandlerNotesFolder());
    int recorded = 0;
    for (const QFileInfo &entry :
         notes.entryInfoList({ QStringLiteral("*.note") }, QDir::Files, QDir::Name)) {
        QFile file(entry.absoluteFilePath());
        // A note that cannot be opened is not deleted, so the next call tries it again.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QString report, appName, userId;
        for (const QByteArray &line : file.readAll().split('\n')) {
            // Splits at the first "=" only, so a value may contain more of them: "app=a=b" gives
            // "a=b". The empty piece after the last newline has none and is skipped.
            const int eq = line.indexOf('=');
            if (eq < 0)
                continue;
            const QByteArray key = line.left(eq);
            const QString value = QString::fromUtf8(line.mid(eq + 1));
            if (key == "report")
                report = value;
            else if (key == "app")
                appName = value;
            else if (key == "user")
                userId = value;
        }
        file.close();
        // A note without a report id is not passed on or counted, but it is still deleted below.
        if (!report.isEmpty()) {
            app->recordCrash(report, appName, userId);
            ++recorded;
        }
        // Deleted only after recordCrash has returned. If the program ends during that call, the
        // note survives and is handed over again at the next start.
        QFile::remove(entry.absoluteFilePath());
    }
    return recorded;
}
