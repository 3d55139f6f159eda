#pragma once

#include "services/ZorvanServerTriggers.h"

#include <functional>

// What the lobby's noise rule uses of the media engine.
class INoiseEngine
{
public:
    virtual ~INoiseEngine() = default;
    virtual void setAgoraNoiseCancelEnable(bool enable) = 0;
    // 1 Twirling, 2 Elevoc; another value registers nothing.
    virtual void enbleAudioOberver(int vendor) = 0;
    virtual void disableAudioOberver() = 0;
    virtual void set3rdANCValue(float value) = 0;
    virtual void set3rdANCEnable(bool enable) = 0;
};

// The local overrides of config/interface.ini [ANS], read only when the
// rule needs them.
struct AnsOverrides
{
    std::function<int(int defaultVendor)> vendor;
    std::function<int()> twiring;
    std::function<float()> elevoc;
};

// The noise part of the server's triggers: the engine's own suppression,
// the external processor and its strength, and whether it runs.
void applyNoiseRule(const ZorvanServerTriggers &config, INoiseEngine &engine, const AnsOverrides &ans);

// The rule's engine: the process-wide media engine (nothing without one).
class AgoraNoiseEngine : public INoiseEngine
{
public:
    void setAgoraNoiseCancelEnable(bool enable) override;
    void enbleAudioOberver(int vendor) override;
    void disableAudioOberver() override;
    void set3rdANCValue(float value) override;
    void set3rdANCEnable(bool enable) override;
};
