// fixedtext: write a fixed 80-character text to standard output.

// The C headers rather than <cstdio> and friends: the program uses the C
// library alone, so that it builds against a C library with no C++ runtime.
#include <errno.h>
#include <stdio.h>
#include <string.h>
#ifdef _WIN32
#include <stdlib.h>
#include <winerror.h>
#endif

static void aa()
{
    (void)puts("aaaaaaaaa");
}

static void R90()
{
    (void)puts("turn Left");
}

static void ss()
{
    for (int i = 1; i <= 50; i++)
        (void)printf("*");
}

int main()
{
    // Fully buffered whatever stdout is, a terminal too, so that the whole
    // text goes to the system in one write: runs sharing a pipe never tear
    // each other's text. A failure here leaves the default buffering, which
    // still writes the text.
    (void)setvbuf(stdout, NULL, _IOFBF, BUFSIZ);

    aa();
    aa();
    R90();
    ss();

    // The writes above only filled stdout's buffer; the text reaches the
    // system here, so this is where a loss shows. The explicit flush is
    // there because some C libraries' fclose drops a failed flush's error.
    const bool failed_earlier = ferror(stdout) != 0;
    if (fflush(stdout) != 0 || fclose(stdout) != 0 || failed_earlier) {
#ifdef _WIN32
        // The C runtime turns the system's errors for a pipe whose reader
        // has gone into EINVAL; _doserrno keeps them.
        if (errno == EINVAL &&
            (_doserrno == ERROR_BROKEN_PIPE || _doserrno == ERROR_NO_DATA || _doserrno == ERROR_PIPE_NOT_CONNECTED))
            errno = EPIPE;
#endif
        (void)fprintf(stderr, "fixedtext: write error: %s\n", strerror(errno));
        return 1;
    }
    return 0;
}
