/*
 * Reads the class window's timer intervals from the classroom section of the interface settings,
 * starting from the struct's defaults.
 */
#include "ClassWindow/ClassWindowConfig.h"

#include "ModulePath.h"
#include "PrivateProfile.h"

namespace {
int interval(const char *key, int defaultValue)
{
    const int value
        = winapi::GetPrivateProfileInt("classroom", key, defaultValue, winapi::GetInterfaceIniPath());
    // Zero and negative values fall back too: joinInterval=0 leaves the join watch at 100000 ms
    // instead of letting it fire at once.
    return value > 0 ? value : defaultValue;
}
} // namespace

ClassroomIntervals ClassroomIntervals::fromSettings()
{
    ClassroomIntervals i;
    i.join = interval("joinInterval", i.join);
    i.joinQuit = interval("joinQuitInterval", i.joinQuit);
    i.load = interval("loadInterval", i.load);
    i.channelState = interval("channelStateInterval", i.channelState);
    i.leaveChannel = interval("leaveChannelInterval", i.leaveChannel);
    i.muteGuide = interval("muteGuideInterval", i.muteGuide);
    i.notice = interval("noticeInterval", i.notice);
    return i;
}
