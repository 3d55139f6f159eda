#pragma once

struct ZorvanServerTriggers;

// The class window's copies of the server triggers, with the values they hold
// until the first copy.
struct ClassNetworkConfig
{
    bool upload = true;
    bool show = true;
    bool zeroBad = true;
    float factorA = 0.2f;
    float factorB = 0.8f;
    float factorQ = 3.0f;
    int period = 10; // seconds
};

struct ClassLowMicConfig
{
    bool lowMicDetectEnable = false;
    int lowMicThreshold = 25;
    int lowMicInterval = 30000; // ms
    int nonMicThreshold = 0;
    int nonMicInterval = 60000; // ms
};

struct ClassInteractiveGamesConfig
{
    bool winInteractive = false;
    bool winGame = false;
};

struct ClassDataCollectionConfig
{
    bool netMachine = false;
    bool videoQuality = false;
    double netMachineInterval = 0.0; // seconds
    double videoQualityInterval = 0.0;
};

struct ClassOthersMicVolumeConfig
{
    int upStageMicVolume = 100;
    int downStageMicVolume = 50;
};

// The intervals of the class window's fixed timers, in milliseconds, from
// config/interface.ini section [classroom] (joinInterval, joinQuitInterval,
// loadInterval, channelStateInterval, leaveChannelInterval,
// muteGuideInterval, noticeInterval); a missing key or a value below 1
// keeps the default.
struct ClassroomIntervals
{
    int join = 100000;
    int joinQuit = 5000;
    int load = 10000;
    int channelState = 1000;
    int leaveChannel = 2000;
    int muteGuide = 3000;
    int notice = 5000;

    static ClassroomIntervals fromSettings();
};
