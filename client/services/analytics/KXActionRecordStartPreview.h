/*
 * Identifies the previewed lesson by three values; the property names become the JSON keys, so
 * renaming one changes the data sent.
 */
#pragma once

#include "services/analytics/KXActionRecordModelBase.h"

// Analytics event 13 "client_start_prepare": a lesson preview started.
class KXActionRecordStartPreview : public KXActionRecordModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString lul MEMBER lul)
    Q_PROPERTY(int course_type MEMBER course_type)
    Q_PROPERTY(QString courseware_version MEMBER courseware_version)
public:
    KXActionRecordStartPreview();

    QString lul;
    int course_type = 0;
    QString courseware_version;
};
