// A program on VdApplication, started by tst_vdrenderpolicy. An argument is
// a policy type run explicitly before the application object, as a program
// may. Prints the decision's effect on stdout.
#include "VdApplication.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc > 1)
        VdApplication::prepareGLContextPolicy(atoi(argv[1]), 0);
    VdApplication app(argc, argv);
    std::printf("desktop=%d software=%d es=%d LIBGL_ALWAYS_SOFTWARE=%s\n",
                int(QCoreApplication::testAttribute(Qt::AA_UseDesktopOpenGL)),
                int(QCoreApplication::testAttribute(Qt::AA_UseSoftwareOpenGL)),
                int(QCoreApplication::testAttribute(Qt::AA_UseOpenGLES)),
                qgetenv("LIBGL_ALWAYS_SOFTWARE").constData());

    QOpenGLContext context;
    QOffscreenSurface surface;
    surface.create();
    if (context.create() && context.makeCurrent(&surface)) {
        const char *renderer = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
        std::printf("renderer=%s\n", renderer ? renderer : "none");
        context.doneCurrent();
    }

    // A Qt Quick window renders a frame with what the decision set.
    QQuickWindow window;
    window.resize(64, 64);
    window.setColor(Qt::red);
    window.show();
    bool swapped = false;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &app, [&] {
        swapped = true;
        app.quit();
    });
    QTimer::singleShot(20000, &app, &QCoreApplication::quit);
    app.exec();
    std::printf("frame=%s\n", swapped ? "ok" : "none");
    app.uninitVdGui();
    std::fflush(stdout);
    return 0;
}
