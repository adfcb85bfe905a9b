/*
 * Holds the single generator state, which starts at 1 until it is seeded; each random15 call
 * advances it once.
 */
#include "base/random15.h"

namespace {
uint32_t g_state = 1;
}

void random15_seed(uint32_t seed) { g_state = seed; }

uint32_t random15_state() { return g_state; }

int32_t random15() {
    g_state = g_state * 214013u + 2531011u;
    return int32_t((g_state >> 16) & 0x7FFF);
}

double random_unit() { return random15() / 32767.0; }

void random_skip(int n) {
    for (int i = 0; i < n; ++i) random15();
}
