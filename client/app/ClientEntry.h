#pragma once

#include <functional>

class CCorvaleApp;

// The program's entry, run by main() and by the test drivers: the crash
// handler, the process-wide Qt settings, the application object, the single
// instance, the start, the event loop and the finish. Returns the exit code:
// 3 when the crash handler cannot be installed, 0 otherwise (also for a
// second instance). `started`, when given, is called right after the start
// sequence, before the event loop.
int runClient(int argc, char **argv, const std::function<void(CCorvaleApp &)> &started = {});
