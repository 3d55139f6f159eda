#pragma once

#include <QMetaType>
#include <QString>

namespace agora {
namespace rtc {
class IRtcEngine;
}
} // namespace agora

// A face-effect bundle, found on disk by its id; passed by value.
struct BundleInfo
{
    int id = -1;
    QString name;
    QString path;
    int itemHandle = -1; // the effect kit's handle once registered
};
Q_DECLARE_METATYPE(BundleInfo)

// Control interface of the face-effect processor. attach registers the
// processor as the RTC engine's video frame observer, detach unregisters it
// (returning once no frame callback of it runs).
class VideoFrameObserverHandler
{
public:
    virtual bool isBundleFileExist(BundleInfo info) = 0;
    virtual bool registerBundle(BundleInfo info) = 0;
    virtual void attach(agora::rtc::IRtcEngine *engine) = 0;
    virtual void detach(agora::rtc::IRtcEngine *engine) = 0;
    virtual void enableBundle(int id) = 0;
    virtual void disableBundle(int id) = 0;
    virtual void disableAllBundles() = 0;
    virtual void logCurrentRegisteredBundle() = 0;
    virtual ~VideoFrameObserverHandler() = default;
};
