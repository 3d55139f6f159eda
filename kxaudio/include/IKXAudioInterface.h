#pragma once

// The voice recorder of libkxAudio.so: the interface the library and the
// client share, and the library's two entry points.

#include <cstdint>
#include <string>

#define KXAUDIO_EXPORT __attribute__((visibility("default")))

// The parameters of one recording, passed by value. A field holding 0 takes
// the library's default (see the recorder); the values here are those of a
// default-constructed record.
struct AudioRecordInfo
{
    std::string strAudioFilePath; // UTF-8; empty: "test.wav" in the program folder
    double dMinThresholdValue = 0.1; // input level 0 to 1 that counts as voice
    uint32_t uMaxRecordTime = 10000; // ms; level mode: from the first voice, else from the start
    uint32_t uCheckTimeOnLowlevel = 3000; // ms; level mode: wait for the first voice
    uint32_t uCheckTimeOnAutoStop = 2000; // ms; level mode: quiet spell that ends the recording
    uint32_t uChannelCount = 2;
    uint32_t uSampleRate = 11025; // Hz
    uint32_t uBitRate = 16; // bits per sample: 8 (unsigned), 16, 24 or 32 (signed)
    bool bLevelAndAutoStop = true; // false: record for uMaxRecordTime
};

namespace kxAudio {

enum ErrorCode {
    Audio_ErrorCode_NoError = 0,
    Audio_ErrorCode_ResourceError = 1,
    Audio_ErrorCode_FormatError = 2,
    Audio_ErrorCode_OutOfSpaceError = 3,
    Audio_ErrorCode_ParaError = 4,
    Audio_ErrorCode_LowlevelTimeout = 5,
    Audio_ErrorCode_MaxRecordTimeout = 6,
    Audio_ErrorCode_AutoStopTimeout = 7,
    Audio_ErrorCode_Cancel = 8,
    Audio_ErrorCode_UserStop = 9,
    Audio_ErrorCode_UnKnow = 10,
};

constexpr int ErrorCodeCount = 11;

// The fixed text of each code, indexed by the code.
constexpr const char *ErrorCodeTexts[ErrorCodeCount] = {
    "[0]Audio_ErrorCode_NoError(No Errors)",
    "[1]Audio_ErrorCode_ResourceError(Device is not ready or not available)",
    "[2]Audio_ErrorCode_FormatError(Current format is not supported)",
    "[3]Audio_ErrorCode_OutOfSpaceError(No space left on device)",
    "[4]Audio_ErrorCode_ParaError(AudioRecordInfo error)",
    "[5]Audio_ErrorCode_LowlevelTimeout(lowlevel time timeout)",
    "[6]Audio_ErrorCode_MaxRecordTimeout(maxrecord time timeout)",
    "[7]Audio_ErrorCode_AutoStopTimeout(autostop time timeout)",
    "[8]Audio_ErrorCode_Cancel(cancel record)",
    "[9]Audio_ErrorCode_UserStop(user stop record)",
    "[10]Audio_ErrorCode_UnKnow(unknow errors)",
};

// The text of a code; codes outside the table read as the unknown code's text.
inline const char *errorCodeText(int code)
{
    return ErrorCodeTexts[(code >= 0 && code < ErrorCodeCount) ? code : Audio_ErrorCode_UnKnow];
}

// Implemented by the caller. Every event arrives on the thread that created
// the recorder, from its event loop; the failures of startRecord arrive
// inside that call.
class IKXAudioEvent
{
public:
    virtual void onStartRecord(unsigned int maxRecordTime) = 0;
    virtual void onStopRecord(ErrorCode code, unsigned int uTotalTime) = 0;
    virtual void onAudioLogging(const std::string &text) = 0;
    virtual void onVolumePercentValue(double dValue) = 0;

protected:
    ~IKXAudioEvent() = default;
};

// The recorder. Call it only on the thread that created it; free it only with
// DeleteKXAudioObject.
class IKXAudioInterface
{
public:
    virtual void setEventHandler(IKXAudioEvent *handler) = 0;
    // 0: a recording is on its way and ends with one onStopRecord. 1 (no
    // input device) or 4 (bad record): onStopRecord was already delivered.
    virtual int startRecord(AudioRecordInfo info) = 0;
    // Always 0; the end arrives as onStopRecord with code 8.
    virtual int stopRecord() = 0;
    // Always 0; the end arrives as onStopRecord with code 9.
    virtual int userStopRecord() = 0;

protected:
    ~IKXAudioInterface() = default;
};

} // namespace kxAudio

extern "C" {
// A new recorder. Call after the Qt application object exists, on a thread
// that runs a Qt event loop.
KXAUDIO_EXPORT kxAudio::IKXAudioInterface *CreateKXAudioObject();
// Frees a recorder made by CreateKXAudioObject; null or any other object is
// ignored. A recording under way is ended without events, its file complete.
// Not to be called from inside one of the recorder's own events.
KXAUDIO_EXPORT void DeleteKXAudioObject(kxAudio::IKXAudioInterface *recorder);
}
