#pragma once

#include <QObject>

// Writes the machine description to the log once at start-up, right after
// the log service has started the log. GUI thread.
class CSystemInfoCollector : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void collectSysInfo();
    // The description's text, as written to the log.
    static QString description();
};
