// A Single Channel Engine kit that records its calls; its fetch answers the
// near-end frame with every byte inverted.
#include "CallJournal.h"

#include <noise/SingleChannelEngine.h>

#include <vector>

// Hands out a task object that writes a journal line for the calls it receives, so a test can
// check which calls a client makes and in what order. Audio given to feedNearEnd() is kept in
// m_near, and fetchNearEnd() answers from that copy, so a feed has to come before a useful fetch.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {
class Task : public IEVProcessTask
{
public:
    ~Task() override { record("deleted"); }
    void setLevel(float level) override { record("setLevel %g", level); }
    void reserved3() override { record("slot 3"); }
    void reserved4() override { record("slot 4"); }
    int start() override
    {
        record("start");
        return 0;
    }
    int feedNearEnd(const void *buffer, int bytes) override
    {
        record("near %d", bytes);
        m_near.assign(static_cast<const char *>(buffer), static_cast<const char *>(buffer) + bytes);
        return 0;
    }
    int feedFarEnd(const void *, int bytes) override
    {
        record("far %d", bytes);
        return 0;
    }
    int fetchNearEnd(void *buffer, int bytes, unsigned char *ready, int blocking) override
    {
        // A ready value of -1 in the journal means the caller passed a null pointer; 320 bytes,
        // *ready 0 and blocking 1 give "fetch 320 0 1".
        record("fetch %d %d %d", bytes, ready ? *ready : -1, blocking);
        // Stops at the shorter of request and stored frame and leaves the rest of the buffer
        // untouched.
        for (int i = 0; i < bytes && i < int(m_near.size()); ++i)
            static_cast<char *>(buffer)[i] = char(~m_near[i]);
        return 0;
    }
    int stop(int flags) override
    {
        record("stop %d", flags);
        return 0;
    }

private:
    std::vector<char> m_near;
};
} // namespace

EXPORT IEVProcessTask *evNewTask()
{
    record("evNewTask");
    return new Task;
}

EXPORT void evDeleteTask(IEVProcessTask *task)
{
    delete static_cast<Task *>(task);
}

EXPORT const char *recordingElevocJournal()
{
    return journal.c_str();
}
EXPORT void recordingElevocReset()
{
    std::lock_guard<std::mutex> guard(lock);
    journal.clear();
}
