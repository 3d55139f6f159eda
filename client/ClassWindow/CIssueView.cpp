/*
 * Links the issue menu's QML page with the class window. showView keeps the classroom id and
 * passes the lists to the page through signalShowView. Choices come back through UploadIssue,
 * which calls the class window by method name, or RecordClickHelp, which adds an analytics record
 * with the kept id, so showView has to run before a record is made.
 */
#include "ClassWindow/CIssueView.h"

#include "ClassWindow/ClassViewCalls.h"
#include "services/analytics/KXActionRecordHelp.h"
#include "services/analytics/KXActionRecordManager.h"

#include <QFocusEvent>
#include <QQmlContext>

CIssueView::CIssueView(QWindow *classWindow)
    : CBaseZoomWindow(nullptr, true, false)
    , m_pClassWindow(classWindow)
{
    setTitle(QStringLiteral("IssueView"));
    setFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    // Set before loadQml, since the page looks up IssueView while it loads.
    rootContext()->setContextProperty(QStringLiteral("IssueView"), this);
    ClassViewCalls::shapeToPaint(this);
    ClassViewCalls::loadQml(this, QStringLiteral("ClassWindow/IssueView.qml"));
}

void CIssueView::showView(QString issue, QString students, QString sClassroomId)
{
    m_sIssueClassroomId = sClassroomId;
    emit signalShowView(issue, students);
    // The class window is activated before the menu; in the other order the menu would lose the
    // focus again and focusOutEvent would hide it.
    if (m_pClassWindow)
        m_pClassWindow->requestActivate();
    showNormal();
    requestActivate();
}

void CIssueView::hideView()
{
    safe_hide();
}

void CIssueView::UploadIssue(QString title, QString detail, QString targets)
{
    ClassViewCalls::call(m_pClassWindow, "UploadIssue", Q_ARG(QString, title), Q_ARG(QString, detail),
                         Q_ARG(QString, targets));
}

void CIssueView::RecordClickHelp(QString title, QString detail, QString result)
{
    Q_UNUSED(title) // not part of the event
    KXActionRecordHelp record;
    record.room_id = m_sIssueClassroomId;
    record.help_desc = detail;
    record.click_help_result = result;
    KXActionRecordManager::instance()->addRecord(&record);
}

void CIssueView::focusOutEvent(QFocusEvent *event)
{
    CBaseZoomWindow::focusOutEvent(event);
    hideView();
}
