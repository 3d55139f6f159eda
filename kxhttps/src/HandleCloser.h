#pragma once

#include <unistd.h>

namespace kxHttp {

// Owns one file descriptor and closes it once, when it is valid (not -1).
class HandleCloser
{
public:
    explicit HandleCloser(int fd = -1)
        : m_fd(fd)
    {
    }
    ~HandleCloser() { close(); }
    HandleCloser(const HandleCloser &) = delete;
    HandleCloser &operator=(const HandleCloser &) = delete;

    int get() const { return m_fd; }
    bool isValid() const { return m_fd != -1; }
    void reset(int fd)
    {
        close();
        m_fd = fd;
    }
    void close()
    {
        if (m_fd != -1) {
            ::close(m_fd);
            m_fd = -1;
        }
    }

private:
    int m_fd;
};

} // namespace kxHttp
