#pragma once

#include "BundleInfo.h"

namespace agora {
namespace rtc {
class IRtcEngine;
}
} // namespace agora

// Control interface of the face-effect processor. attach registers the
// processor as the RTC engine's video frame observer, detach unregisters it
// (returning once no frame callback of it runs); each is true when the engine
// took the change.
class VideoFrameObserverHandler
{
public:
    virtual bool isBundleFileExist(BundleInfo info) = 0;
    virtual bool registerBundle(BundleInfo info) = 0;
    virtual bool attach(agora::rtc::IRtcEngine *engine) = 0;
    virtual bool detach(agora::rtc::IRtcEngine *engine) = 0;
    virtual void enableBundle(int id) = 0;
    virtual void disableBundle(int id) = 0;
    virtual void disableAllBundles() = 0;
    virtual void logCurrentRegisteredBundle() = 0;
    virtual ~VideoFrameObserverHandler() = default;
};
