#pragma once

// The microphone volume as the lesson outline raises and restores it: two
// calls, 0 to 100. The program's implementation goes through the media
// engine; a test gives one of its own.
class IOutlineMicVolume
{
public:
    virtual ~IOutlineMicVolume() = default;
    virtual int getRecordingDeviceVolume() = 0;
    virtual int setRecordingDeviceVolume(int volume) = 0;
};

// The media engine's microphone volume (AgoraEngine::GetInstance).
class AgoraOutlineMicVolume : public IOutlineMicVolume
{
public:
    int getRecordingDeviceVolume() override;
    int setRecordingDeviceVolume(int volume) override;
};
