#pragma once

#include "BaseWindow/CBaseZoomWindow.h"

class QSoundEffect;

// The trophy celebration over the lesson ("ClassWindow/Trophy.qml"): a sound,
// a large cup that springs up, and a small cup flying to the counter of each
// rewarded seat. The class window calls showTrophy with one value per stage
// seat and hears startTrophyAnimation / endTrophyAnimation, each once per
// start (a new showTrophy while one runs restarts it: two starts, one end).
// A missing sound device loses only the sound.
// GUI thread only.
class CTrophyWidget : public CBaseZoomWindow
{
    Q_OBJECT
public:
    explicit CTrophyWidget(QWindow *classWindow);
    ~CTrophyWidget() override;

    // sitPos: the seat is occupied; counts: the seat's trophies before this
    // award; targets: 1 for a seat rewarded now (non-zero shows its counter).
    void showTrophy(const int sitPos[4], const int counts[4], const int targets[4]);
    void setBarHeight(int height);

signals:
    void startTrophyAnimation();
    void endTrophyAnimation();

public slots:
    void startAnimation();
    void endAnimation();
    void hideTrophy();
    void Exit();

private:
    QWindow *m_pClassWindow = nullptr; // not owned
    QSoundEffect *m_sound = nullptr;
};
