// fixedtext: write a fixed 80-character text to standard output.

#include <cerrno>
#include <cstdio>
#include <cstring>

void aa()
{
    (void)std::puts("aaaaaaaaa");
}

void R90()
{
    (void)std::puts("turn Left");
}

void ss()
{
    for (int i = 1; i <= 50; i++)
        (void)std::printf("*");
}

int main()
{
    aa();
    aa();
    R90();
    ss();

    // The writes above only filled stdout's buffer; the text reaches the
    // system when the stream is closed, so that is where a loss shows.
    const bool failed_earlier = std::ferror(stdout) != 0;
    if (std::fclose(stdout) != 0 || failed_earlier) {
        (void)std::fprintf(stderr, "fixedtext: write error: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}
