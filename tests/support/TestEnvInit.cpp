// Linked into every suite by tovrel_add_qtest: the process is prepared before
// main, and before the suite's own static objects (priority 101 runs ahead of
// every constructor without one), so no suite can forget it.
#include "TestEnv.h"

__attribute__((constructor(101))) static void prepareTestProcess()
{
    TestEnv::prepareProcess();
}
