#pragma once

#include <QByteArray>

#include <atomic>
#include <mutex>
#include <thread>

// A minimal HTTP server on 127.0.0.1 that keeps the raw bytes of the last
// request it received (head and body) and answers every request with a
// success envelope. For the checks that need the wire order of multipart
// parts, which the school server's parser does not keep.
class RawCaptureServer
{
public:
    RawCaptureServer() = default;
    ~RawCaptureServer();

    bool start();
    int port() const { return m_port; }
    // Wait before each answer (after the whole request was read).
    void setReplyDelayMs(int ms) { m_delayMs = ms; }
    QByteArray lastRequest() const;

private:
    void run();
    void serve(int fd);

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_delayMs { 0 };
    std::thread m_thread;
    mutable std::mutex m_mutex;
    QByteArray m_last;
};
