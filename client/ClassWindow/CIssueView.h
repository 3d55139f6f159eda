#pragma once

#include "BaseWindow/CBaseZoomWindow.h"

class QFocusEvent;

// The in-class help menu ("ClassWindow/IssueView.qml"): known problems from
// the server's issue list; a problem is sent at once, after choosing the
// students concerned, or after typing a description, and the prepared
// answers show. The choice goes to the class window's
// UploadIssue(QString, QString, QString); some choices are recorded as
// "click_help" events. The menu closes when it loses the focus.
// GUI thread only.
class CIssueView : public CBaseZoomWindow
{
    Q_OBJECT
public:
    explicit CIssueView(QWindow *classWindow);

signals:
    void signalShowView(QString issue, QString students);

public slots:
    void showView(QString issue, QString students, QString sClassroomId);
    void hideView();
    void UploadIssue(QString title, QString detail, QString targets);
    void RecordClickHelp(QString title, QString detail, QString result);

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    QWindow *m_pClassWindow = nullptr; // not owned
    QString m_sIssueClassroomId;
};
