/*
 * Carries the user's answer, a success flag and the version offered.
 */
#pragma once

#include "services/analytics/KXActionRecordModelBase.h"

// Analytics event 28 "client_update_choice": the user answered the update tip.
class KXActionRecordUpdateChoice : public KXActionRecordModelBase
{
    Q_OBJECT
    Q_PROPERTY(bool update_choice MEMBER update_choice)
    Q_PROPERTY(bool success MEMBER success)
    Q_PROPERTY(QString remote_client_version MEMBER remote_client_version)
public:
    KXActionRecordUpdateChoice();

    bool update_choice = false;
    // Starts true, unlike success in the login and registration events, so a failure has to be set
    // explicitly.
    bool success = true;
    QString remote_client_version;
};
