// Stands in for a permission-reset command in tests: exits with the status given as its argument and, when
// that is not 0, writes one line to standard error with an invalid UTF-8 byte and blanks around it.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const int status = argc > 1 ? std::atoi(argv[1]) : 0;
    if (status != 0)
        std::fputs("  \xff"
                   "Could not reset the stored decision.\n\n",
                   stderr);
    return status;
}
