// Linked as fixedtext is, against the same C library in the same way, this
// tells the suite what it needs to know of that C library: the system calls
// of its start-up, which are all that a run without arguments makes but for
// its exit, and its message for each error number given, one a line.

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; i++)
        (void)puts(strerror(atoi(argv[i])));
    return fflush(stdout) == 0 ? 0 : 1;
}
