#include "app/program.h"

#include <cstdio>

// Replaced by the foundation work: options, launcher, window, start-up and message loop.
int talvera_main(int argc, char** argv) {
    std::fprintf(stderr, "talvera: not built yet\n");
    return 1;
}
