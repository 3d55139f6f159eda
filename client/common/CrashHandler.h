#pragma once

#include <QString>
#include <QStringList>

namespace CommonAPI {
class CFileVersionInfo;
}
namespace crash {
struct StageInfo;
}

// Crash capture of the client over the crash layer (platform/crash):
// reports go to "<program folder>/crash_dump/<id>.crash/report.txt".
//
// At the end of a report, with the upload flag and an application object,
// the handler starts the prepared faultcourier command (which packs and
// delivers the report) and writes a note "<program folder>/crash_events/
// <id>.note" with the report name, the program's InternalName and the user
// id. The crashed process does nothing else: the crash event is recorded
// from the note at the next start (RecordCrashNotes), when the heap, the log
// and analytics can be trusted again.
//
// Threads: install and uninstall on the entry function's thread; the setters
// from any thread; the callback runs in the signal handler.

// Name and version that the report carries, by the rule of the version block.
struct CrashHandlerNames
{
    bool hasBlock = false; // false: name and version left to the layer's defaults
    QString appName; // InternalName, "Tovrel" when empty
    QString appVersion; // ProductVersion, "1.0.0" when empty
    QString rawName; // InternalName as read; empty without a block
};
CrashHandlerNames CrashHandlerNamesFrom(const CommonAPI::CFileVersionInfo *info);

// 0 installed; 1 failed: the reason went to standard error and to a message
// box "crInstall error" (the entry function then returns 3).
int InstallCrashHandler(bool uploadFlag);
int UninstallCrashHandler();
// The stage callback: every stage but the finish (20) answers 2 and does
// nothing; the finish answers 1.
int CrashHandlerCallback(const crash::StageInfo *info, void *context);

// The signed-in user's id for the note; 0 when nobody is signed in. Set at
// sign-in and at sign-out.
void CrashHandlerSetUserId(int userId);
// The report sender's command line, program first; an empty list: none.
// CLogWarpper::prepareCrashCourier makes it from the host data.
void CrashHandlerSetCourier(const QStringList &command, const QString &workingDirectory);

// "<program folder>/crash_dump" and "<program folder>/crash_events".
QString CrashHandlerReportFolder();
QString CrashHandlerNotesFolder();

// At the start after a crash, once analytics runs: every note becomes one
// recordCrash(report, application name, user id) on the application object,
// and is removed. Returns the number of notes recorded.
int RecordCrashNotes();
