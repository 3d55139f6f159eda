#pragma once

// The Single Channel Engine kit: noise suppression of a microphone stream
// with the speaker's stream as echo reference. The module exports the two
// C functions below; a task is used through its table of virtual functions,
// whose order is fixed (slots 0 and 1 are the destructor's, 3 and 4 unused).
//
// Frames are 10 ms of 16-bit mono PCM at 16000 Hz (320 bytes). Other sizes
// are passed through untouched. Feed and fetch run on the audio threads;
// setLevel may come from any thread (stored, applied before the next frame);
// stop waits for a running fetch to finish.

class IEVProcessTask
{
protected:
    // Destroyed by evDeleteTask only.
    virtual ~IEVProcessTask() = default; // slots 0, 1

public:
    // Suppression strength 0 .. 1 (0 dB to -45 dB).
    virtual void setLevel(float level) = 0; // slot 2
    virtual void reserved3() = 0;
    virtual void reserved4() = 0;
    virtual int start() = 0; // slot 5
    // One near-end (microphone) frame.
    virtual int feedNearEnd(const void *buffer, int bytes) = 0; // slot 6
    // One far-end (speaker) frame, the echo reference.
    virtual int feedFarEnd(const void *buffer, int bytes) = 0; // slot 7
    // The processed near-end frame fed last; *ready is set to 1 when it was
    // processed. `blocking` is accepted for the caller's sake; the call
    // never waits for audio.
    virtual int fetchNearEnd(void *buffer, int bytes, unsigned char *ready, int blocking) = 0; // slot 8
    virtual int stop(int flags) = 0; // slot 9
};

extern "C" {
typedef IEVProcessTask *(*EvNewTaskFunc)();
typedef void (*EvDeleteTaskFunc)(IEVProcessTask *task);
}
