#pragma once

#include "AudioFrameObserverHandler.h"
#include "VideoFrameObserverHandler.h"

#include <functional>

namespace agora {
namespace media {
class IAudioFrameObserver;
}
} // namespace agora

// How the media engine gets its frame processors: the noise-suppression
// processors 1 (AudioFrameObserverTwirling) and 2 (AudioFrameObserverElevoc)
// and the face-effect processor (VideoFrameObserverFaceUnity). Another
// vendor number gets the least processor the engine needs: it registers and
// unregisters, keeps its switches and leaves every frame as it is, and says
// so in the log.
namespace AgoraProcessors {

// A noise-suppression processor: one object seen through both interfaces.
struct AudioProcessor
{
    AudioFrameObserverHandler *handler = nullptr; // owns the object
    agora::media::IAudioFrameObserver *observer = nullptr;
};

// The factories the engine calls (GUI thread). Tests may replace them.
std::function<AudioProcessor(int type)> &audioFactory();
std::function<VideoFrameObserverHandler *()> &videoFactory();

AudioProcessor createAudioProcessor(int type);
VideoFrameObserverHandler *createVideoProcessor();

} // namespace AgoraProcessors
