#pragma once

#include "services/analytics/KXActionRecordModelBase.h"

// Analytics event 11 "layout_state": the class window was maximised, minimised or restored.
class KXActionRecordLayoutState : public KXActionRecordModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString layout_state MEMBER layout_state)
    Q_PROPERTY(bool join_classroom MEMBER join_classroom)
public:
    KXActionRecordLayoutState();

    QString layout_state;
    bool join_classroom = false;
};
