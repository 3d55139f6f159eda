#pragma once

#include "ArchiveTool.h"

#include <QObject>

// Lets Qt code reach the interface part of a notifier (qobject_cast).
Q_DECLARE_INTERFACE(IExtractNotifer, "tovrel.IExtractNotifer")

// Turns the archive tool's progress calls into Qt signals. The signals are
// emitted on the extracting thread. The sizes carry the low 32 bits of the
// tool's values. The current-file text is valid only during the emission, so
// it is received through a direct connection (a queued one would read freed
// memory).
class ExtractNotifer : public QObject, public IExtractNotifer
{
    Q_OBJECT
    Q_INTERFACES(IExtractNotifer)
public:
    ExtractNotifer() = default;

    void setFileTotalSize(uint64_t totalSize) override { emit setFileTotalSize(int(totalSize)); }
    void setFileCompleteSize(uint64_t completedSize) override
    {
        emit setFileCompleteSize(int(completedSize));
    }

signals:
    void setFileTotalSize(int totol_size);
    void setFileCompleteSize(int completed_size);
    // Same signature as the interface operation: the signal itself is its
    // implementation, so the tool's call emits it.
    void setCurrentFile(const wchar_t *szCurrentFile);
};
