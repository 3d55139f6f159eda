#pragma once

// The content checks of an extracted package: its files against the MD5
// rules that the server or the package's check file names. Stateless,
// callable from any thread; each check logs its outcome under "[Download]"
// (the MD5 match under "[CLIENT]").
//
// Content rules are a JSON array of objects {"file_path": "/path/in/package",
// "md5": "..."}.

#include <QJsonArray>
#include <QString>

namespace CommonFunc {
// Every rule's file (the folder followed by "file_path") has the rule's MD5,
// compared without regard to case; stops at the first mismatch. A path that
// leaves the folder after normalisation fails. An empty array holds.
bool isContentKeepTheRules(const QString &dirPath, const QJsonArray &rules);
// The check file (the folder followed by `checkFileName`, "/check.json" for
// the worker) has the MD5 `serverMd5` exactly, and the rules in it hold.
// With `serverMd5` empty the file is not compared and may be missing.
bool isContentKeepTheCheckFileRules(const QString &dirPath, const QString &serverMd5,
                                    const QString &checkFileName);
bool isPackageFileMatchedMD5(const QString &filePath, const QString &fileMD5);
} // namespace CommonFunc
