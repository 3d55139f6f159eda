#include "FlashHost.h"

namespace {
// Linux has no Flash control: nothing is registered and nothing loads.
class LinuxFlashHost : public FlashHost
{
public:
    QString libraryPath() const override { return QString(); }
    FlashControl *createControl() override { return nullptr; }
};

LinuxFlashHost gLinuxHost;
FlashHost *gHost = nullptr;
} // namespace

FlashControl::~FlashControl() = default;

FlashHost::~FlashHost() = default;

FlashHost *FlashHost::instance()
{
    return gHost ? gHost : &gLinuxHost;
}

void FlashHost::setInstance(FlashHost *host)
{
    gHost = host;
}
