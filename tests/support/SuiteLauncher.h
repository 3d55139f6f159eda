#pragma once

// Runs the suite again from a program folder of its own (TempProgramDir) with
// a settings folder of its own (XDG_CONFIG_HOME), so that what the client
// writes beside the program or into its settings stays out of the build tree.
// Call first in main:
//   int rc = 0;
//   if (SuiteLauncher::relaunch(argc, argv, kChildVariable, "tst_x", &rc))
//       return rc;
// The child has `childVariable` set and carries on with the tests.
namespace SuiteLauncher {

// True when this process was the launcher: it started the child with the
// same arguments and waited for it; *rc is the child's exit code (1 when the
// folders could not be made or the child crashed).
bool relaunch(int argc, char **argv, const char *childVariable, const char *programName, int *rc);

} // namespace SuiteLauncher
