#pragma once

// The call journal of a recording kit: one line per call, read and cleared by
// the test through the kit's own exports. Each kit is one source file, so
// every kit has a journal of its own.
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace {
std::mutex lock;
std::string journal;

void record(const char *format, ...) __attribute__((format(printf, 1, 2)));
void record(const char *format, ...)
{
    char line[256];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::lock_guard<std::mutex> guard(lock);
    journal += line;
    journal += '\n';
}
} // namespace
