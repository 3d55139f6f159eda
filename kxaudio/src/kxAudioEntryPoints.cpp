// The two exported entry points of libkxAudio.so.
#include "IKXAudioInterface.h"
#include "kxAudioImpl.h"

extern "C" {

kxAudio::IKXAudioInterface *CreateKXAudioObject()
{
    return new kxAudioImpl();
}

void DeleteKXAudioObject(kxAudio::IKXAudioInterface *recorder)
{
    // Only objects of this library are freed: anything else is left alone.
    delete dynamic_cast<kxAudioImpl *>(recorder);
}
}
