// A driver of the program entry for the update loop, run from an installed
// program folder. Once the lobby is shown it signs the worker in as the demo
// student and asks for the version answer (what the lobby's course-list
// request does after the sign-in); when the lobby has the update tip waiting
// for its start chain, it lets the chain show it and reports on standard
// output
//   TIP <x> <y>      the screen point of the tip's OK button
// The click itself comes from the test, on the display.
#include "app/CCorvaleApp.h"
#include "app/ClientEntry.h"
#include "lobby/CCourvaleMainWindow.h"
#include "server/AsyncTask.h"

#include <QQuickItem>
#include <QTimer>

#include <cstdio>

namespace {
void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}
} // namespace

int main(int argc, char **argv)
{
    return runClient(argc, argv, [](CCorvaleApp &app) {
        auto *timer = new QTimer(&app);
        QObject::connect(timer, &QTimer::timeout, &app, [&app, timer] {
            static int step = 0;
            CCourvaleMainWindow *window = app.mainWindow();
            if (!window || !window->isVisible() || !window->rootObject())
                return;
            QObject *frame = window->rootObject();
            if (step == 0) {
                step = 1;
                say(QStringLiteral("LOBBY"));
                AsyncTask *worker = app.asyncTask();
                QMetaObject::invokeMethod(
                    worker,
                    [worker] {
                        worker->LogIn(QStringLiteral("13800000001"), QStringLiteral("demo1234"),
                                      QStringLiteral("86"), QStringLiteral("中国"), LoginWay_Password);
                        worker->GetClientVersionInfo();
                    },
                    Qt::QueuedConnection);
            } else if (step == 1 && frame->property("isShowUpdateTip").toBool()) {
                step = 2;
                QObject *tip = frame->findChild<QObject *>(QStringLiteral("updateTipPopup"));
                if (tip)
                    QMetaObject::invokeMethod(tip, "showByChain");
            } else if (step == 2) {
                // The OK button of the tip's own popup.
                QObject *tip = frame->findChild<QObject *>(QStringLiteral("updateTipPopup"));
                auto *ok = tip ? tip->findChild<QQuickItem *>(QStringLiteral("popupOk")) : nullptr;
                if (ok && ok->isVisible() && ok->width() > 0) {
                    step = 3;
                    timer->stop();
                    const QPointF centre = ok->mapToGlobal(QPointF(ok->width() / 2, ok->height() / 2));
                    say(QStringLiteral("TIP %1 %2").arg(qRound(centre.x())).arg(qRound(centre.y())));
                }
            }
        });
        timer->start(100);
    });
}
