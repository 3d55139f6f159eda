#pragma once

// Control interface of a noise-suppression processor, through which the
// media engine starts, stops and tunes it from the GUI thread while the
// RTC engine's audio thread runs its frames.
class AudioFrameObserverHandler
{
public:
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isEnabled() = 0;
    // Stores the switch; answers the value just stored.
    virtual bool setEnabled(bool enable) = 0;
    // Suppression strength; always true.
    virtual bool setLevel(float level) = 0;
    // The engine destroys a processor it replaced or released through this.
    virtual ~AudioFrameObserverHandler() = default;
};
