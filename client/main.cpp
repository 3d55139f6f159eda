/*
 * Hands the command line to runClient and returns its exit code.
 */
#include "app/ClientEntry.h"

int main(int argc, char **argv)
{
    return runClient(argc, argv);
}
