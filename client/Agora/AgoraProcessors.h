#pragma once

#include "AudioFrameObserverHandler.h"
#include "VideoFrameObserverHandler.h"

#include <functional>

namespace agora {
namespace media {
class IAudioFrameObserver;
}
} // namespace agora

// How the media engine gets its frame processors. The noise-suppression
// processors (1 Twirling, 2 Elevoc) and the face-effect processor come with
// their own classes; until they are built in, the factories below give the
// least processors the engine needs: they register and unregister, keep
// their switches and leave every frame as it is, and say so in the log.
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
