/*
 * Runs microphone frames through a task object from a library loaded at run time. The constructor
 * loads the library, creates the task and sets its level; if loading, lookup or creation fails,
 * the task stays null and the frame callbacks return true with the frame untouched. Processing
 * needs both setEnabled(true) and start(). Recorded frames are fed and fetched back in place,
 * while playback frames are fed as the far end and left as they are.
 */
#include "AudioFrameObserverElevoc.h"

#include "NoiseDump.h"
#include "NoiseLevel.h"

#include "ModulePath.h"

#include <noise/SingleChannelEngine.h>

#include <dlfcn.h>

const char *AudioFrameObserverElevoc::kitFileName()
{
    return "libSingleChannelEngine.so";
}

AudioFrameObserverElevoc::AudioFrameObserverElevoc()
{
    // An absolute path: dlopen then searches nothing.
    const std::string path = winapi::GetProgramDirectory() + kitFileName();
    m_module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_module) {
        m_newTask = reinterpret_cast<NewTask>(dlsym(m_module, "evNewTask"));
        m_deleteTask = reinterpret_cast<DeleteTask>(dlsym(m_module, "evDeleteTask"));
        // Both entry points must be found before a task is made, as the destructor releases it
        // through the second one.
        if (m_newTask && m_deleteTask)
            m_task = m_newTask();
        if (m_task)
            m_task->setLevel(m_level);
    }
    m_dump = NoiseDump::enabled();
    if (m_dump) {
        // One clock value serves all three names, so the files of one processor can be matched.
        const long long clock = NoiseDump::processClockMs();
        m_nearFile = NoiseDump::open(QStringLiteral("origin_record_%1.pcm").arg(clock));
        m_processedFile = NoiseDump::open(QStringLiteral("elevoc_proceed_record_%1.pcm").arg(clock));
        m_farFile = NoiseDump::open(QStringLiteral("farend_record_%1.pcm").arg(clock));
    }
}

AudioFrameObserverElevoc::~AudioFrameObserverElevoc()
{
    NoiseDump::close(m_nearFile);
    NoiseDump::close(m_processedFile);
    NoiseDump::close(m_farFile);
    if (m_task) {
        // The order matters: stop the task, delete it, then unload the library that holds its
        // code.
        m_task->stop(0);
        m_deleteTask(m_task);
        m_started = false;
        m_task = nullptr;
    }
    if (m_module)
        dlclose(m_module);
}

bool AudioFrameObserverElevoc::onRecordAudioFrame(AudioFrame &audioFrame)
{
    if (!m_enabled || !m_task || !m_started || !audioFrame.buffer)
        return true;
    // Size in bytes: 160 mono samples of 2 bytes give 320.
    const int n = audioFrame.channels * audioFrame.bytesPerSample * audioFrame.samples;
    if (n <= 0)
        return true;
    // Written before the fetch below, which is handed the same buffer for its output.
    if (m_nearFile)
        std::fwrite(audioFrame.buffer, 1, n, m_nearFile);
    m_task->feedNearEnd(audioFrame.buffer, n);
    unsigned char ready = 0;
    m_task->fetchNearEnd(audioFrame.buffer, n, &ready, 1);
    if (m_processedFile)
        std::fwrite(audioFrame.buffer, 1, n, m_processedFile);
    return true;
}

bool AudioFrameObserverElevoc::onPlaybackAudioFrame(AudioFrame &audioFrame)
{
    if (!m_enabled || !m_task || !m_started || !audioFrame.buffer)
        return true;
    const int n = audioFrame.channels * audioFrame.bytesPerSample * audioFrame.samples;
    if (n <= 0)
        return true;
    m_task->feedFarEnd(audioFrame.buffer, n);
    if (m_farFile)
        std::fwrite(audioFrame.buffer, 1, n, m_farFile);
    return true;
}

bool AudioFrameObserverElevoc::onMixedAudioFrame(AudioFrame &)
{
    return true;
}

bool AudioFrameObserverElevoc::onPlaybackAudioFrameBeforeMixing(unsigned int, AudioFrame &)
{
    return true;
}

void AudioFrameObserverElevoc::start()
{
    if (!m_task)
        return;
    m_task->start();
    // Set after the task has started, so on a first start no frame is fed to it earlier.
    m_started = true;
}

void AudioFrameObserverElevoc::stop()
{
    if (!m_task)
        return;
    m_task->stop(0);
    m_started = false;
}

bool AudioFrameObserverElevoc::isEnabled()
{
    return m_enabled;
}

bool AudioFrameObserverElevoc::setEnabled(bool enable)
{
    m_enabled = enable;
    return enable;
}

bool AudioFrameObserverElevoc::setLevel(float level)
{
    // Without a task the new level is dropped and m_level keeps its old value.
    if (m_task && NoiseLevel::changes(level, m_level)) {
        m_level = level;
        m_task->setLevel(level);
    }
    return true;
}
