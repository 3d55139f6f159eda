#include "ClassWindow/CClassLoadingView.h"

#include "ClassWindow/ClassViewCalls.h"
#include "services/ZorvanCourse.h"

#include <QQmlContext>

CClassLoadingView::CClassLoadingView(QWindow *classWindow, QObject *doorKeeper)
    : CBaseZoomWindow(classWindow, false, false)
{
    setTitle(QStringLiteral("ClassLoadingView"));
    // The start signal carries the course record; its QML handler ignores it.
    qRegisterMetaType<ZorvanCourse *>("ZorvanCourse*");
    if (doorKeeper) {
        // The door keeper hands its record on as a shared pointer; a plain
        // record pointer is taken as well.
        const bool shared
            = doorKeeper->metaObject()->indexOfSignal("signalJoinStarted(QSharedPointer<ZorvanCourse>,bool)")
            >= 0;
        if (shared)
            connect(doorKeeper, SIGNAL(signalJoinStarted(QSharedPointer<ZorvanCourse>, bool)), this,
                    SLOT(responseJoinStarted()));
        else
            connect(doorKeeper, SIGNAL(signalJoinStarted(ZorvanCourse *, bool)), this,
                    SLOT(responseJoinStarted()));
        connect(doorKeeper, SIGNAL(signalJoinFinished(int, QString)), this,
                SLOT(responseJoinFinished(int, QString)));
        connect(doorKeeper, SIGNAL(signalJoinStoped()), this, SLOT(responseJoinStoped()));
    }
    rootContext()->setContextProperty(QStringLiteral("ClassroomDoorKeeper"), doorKeeper);
    ClassViewCalls::loadQml(this, QStringLiteral("ClassWindow/JoinClassLoadingView_ClassWindow.qml"));
}

void CClassLoadingView::responseJoinStarted()
{
    show();
}

void CClassLoadingView::responseJoinFinished(int code, QString error)
{
    Q_UNUSED(error) // the QML shows it
    if (code == 0)
        safe_hide();
    else
        show();
}

void CClassLoadingView::responseJoinStoped()
{
    safe_hide();
}
