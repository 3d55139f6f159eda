/*
 * Turns the server's noise settings and the local overrides into engine calls, and forwards such
 * calls to the process-wide AgoraEngine. The vendor is settled first because the strength depends
 * on it, and the external processor's switch is set last, whichever vendor was chosen.
 */
#include "lobby/NoiseRule.h"

#include "Agora/AgoraEngine.h"
#include "common/ClientLog.h"

#include <QtGlobal>

void applyNoiseRule(const ZorvanServerTriggers &config, INoiseEngine &engine, const AnsOverrides &ans)
{
    if (!config.nsEnable)
        engine.setAgoraNoiseCancelEnable(false);
    int vendor = config.selectNoiseHandler;
    if (vendor == 0) {
        engine.disableAudioOberver();
    } else {
        // The override is asked only when the server names a vendor, so with 0 from the server it
        // has no say.
        vendor = ans.vendor ? ans.vendor(vendor) : vendor;
        engine.enbleAudioOberver(vendor);
        float value = 0.0f;
        if (vendor == 1) {
            const int local = ans.twiring ? ans.twiring() : 0;
            // A local 0 counts as not set: 0 takes the server's value, 40 gives 40.0.
            value = local != 0 ? static_cast<float>(local) : config.noiseTwirlingConfig;
        } else if (vendor == 2) {
            const float local = ans.elevoc ? ans.elevoc() : 0.0f;
            // qFuzzyCompare does not work against zero, so both sides are shifted by 1: local 0.0
            // takes the server's value, 0.5 compares 1.5 with 1.0 and is kept.
            value = qFuzzyCompare(1.0f + local, 1.0f) ? config.noiseElevocConfig : local;
            engine.setAgoraNoiseCancelEnable(false);
        }
        engine.set3rdANCValue(value);
        LOG_INFO("[CLIENT] AudioFrameObserver use vendor:%d, with value:%f", vendor,
                 static_cast<double>(value));
    }
    engine.set3rdANCEnable(config.winStudentShow);
}

void AgoraNoiseEngine::setAgoraNoiseCancelEnable(bool enable)
{
    if (AgoraEngine *agora = AgoraEngine::GetInstance())
        agora->setAgoraNoiseCancelEnable(enable);
}

void AgoraNoiseEngine::enbleAudioOberver(int vendor)
{
    if (AgoraEngine *agora = AgoraEngine::GetInstance())
        agora->enbleAudioOberver(static_cast<AgoraEngine::AudioFrameObserverType>(vendor));
}

void AgoraNoiseEngine::disableAudioOberver()
{
    if (AgoraEngine *agora = AgoraEngine::GetInstance())
        agora->disableAudioOberver();
}

void AgoraNoiseEngine::set3rdANCValue(float value)
{
    if (AgoraEngine *agora = AgoraEngine::GetInstance())
        agora->set3rdANCValue(value);
}

void AgoraNoiseEngine::set3rdANCEnable(bool enable)
{
    if (AgoraEngine *agora = AgoraEngine::GetInstance())
        agora->set3rdANCEnable(enable);
}
