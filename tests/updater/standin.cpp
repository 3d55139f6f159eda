// A stand-in client for the updater's runs. It appends one line to the file
// named by STANDIN_LOG: its folder, whether the updater's lock (STANDIN_LOCK)
// was free, and its argument count. With STANDIN_STAY set it then waits
// until it is ended.
#include <cstdio>
#include <cstdlib>
#include <limits.h>
#include <unistd.h>

int main(int argc, char **)
{
    const char *log = std::getenv("STANDIN_LOG");
    const char *lock = std::getenv("STANDIN_LOCK");
    char cwd[PATH_MAX] = { 0 };
    if (!getcwd(cwd, sizeof cwd))
        cwd[0] = '\0';
    if (log && *log) {
        if (FILE *f = std::fopen(log, "a")) {
            const bool lockFree = !lock || access(lock, F_OK) != 0;
            std::fprintf(f, "started cwd=%s lockfree=%d args=%d\n", cwd, lockFree ? 1 : 0, argc - 1);
            std::fclose(f);
        }
    }
    if (std::getenv("STANDIN_STAY")) {
        for (;;)
            pause();
    }
    return 0;
}
