/*
 * Plays the award sound, brings the celebration window to the front and hands the three seat
 * arrays to the QML scene, which does the drawing. The scene can reach this object as
 * "TrophyWindow"; startAnimation and endAnimation do no more than pass its calls on as signals.
 */
#include "ClassWindow/CTrophyWidget.h"

#include "ClassWindow/ClassViewCalls.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QSoundEffect>
#include <QVariantList>

// Q_INIT_RESOURCE has to expand outside any namespace, so this function stays out of the anonymous
// one below.
static void initClassViewSounds()
{
    Q_INIT_RESOURCE(tovrel_classview_sounds);
}

namespace {
QVariantList listOf(const int values[4])
{
    return { values[0], values[1], values[2], values[3] };
}
} // namespace

CTrophyWidget::CTrophyWidget(QWindow *classWindow)
    : CBaseZoomWindow(nullptr, true, false)
    , m_pClassWindow(classWindow)
{
    initClassViewSounds();
    setTitle(QStringLiteral("TrophyWindow"));
    setFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    // Shows only with a compositor; without one the window is shaped to its
    // painted part instead.
    setOpacity(0.85);
    // Set before loadQml, so that the name already resolves when the scene's bindings are first
    // evaluated.
    rootContext()->setContextProperty(QStringLiteral("TrophyWindow"), this);
    ClassViewCalls::shapeToPaint(this);
    ClassViewCalls::loadQml(this, QStringLiteral("ClassWindow/Trophy.qml"));
}

CTrophyWidget::~CTrophyWidget()
{
    // The effect is created without a parent, so it is freed here; deleting null is harmless if no
    // trophy was ever shown.
    delete m_sound;
}

void CTrophyWidget::showTrophy(const int sitPos[4], const int counts[4], const int targets[4])
{
    // Fire and forget; the effect is made on first use and kept.
    if (!m_sound) {
        m_sound = new QSoundEffect();
        m_sound->setSource(QUrl(QStringLiteral("qrc:/Res/audio/perfect.wav")));
    }
    m_sound->play();
    // The class window is activated first, so that the celebration's own request comes last.
    if (m_pClassWindow)
        m_pClassWindow->requestActivate();
    showNormal();
    requestActivate();
    if (QQuickItem *root = rootObject()) {
        // Functions written in QML take their arguments as QVariant, hence the arrays are wrapped
        // as lists.
        QMetaObject::invokeMethod(root, "setTrophyData", Q_ARG(QVariant, listOf(sitPos)),
                                  Q_ARG(QVariant, listOf(counts)), Q_ARG(QVariant, listOf(targets)));
    }
}

void CTrophyWidget::setBarHeight(int height)
{
    // Without a loaded root item the height is dropped, not kept for later.
    if (QQuickItem *root = rootObject())
        root->setProperty("nBarHeight", height);
}

void CTrophyWidget::startAnimation()
{
    emit startTrophyAnimation();
}

void CTrophyWidget::endAnimation()
{
    emit endTrophyAnimation();
}

void CTrophyWidget::hideTrophy()
{
    safe_hide();
}

void CTrophyWidget::Exit()
{
    close();
}
