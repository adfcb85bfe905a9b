// The program's random generator: 15-bit output (0..32767) like the generator the show's random
// layouts were designed for; glibc's rand() returns 31 bits and would change every layout.
// state = state * 214013 + 2531011 (mod 2^32); output = (state >> 16) & 0x7FFF.
// The clock reseeds it every frame, scenes reseed it before each random layout. Main thread only.
// random_unit and random_skip are the two ways the layouts draw from it.
#pragma once

#include <cstdint>

constexpr int32_t random15_max = 32767;

void random15_seed(uint32_t seed);
// The generator's state: random15_seed(random15_state()) later continues the same sequence.
uint32_t random15_state();
int32_t random15();

// random15() / 32767.0: a draw in 0..1, both ends reachable.
double random_unit();
// Discards n draws: a layout that leaves numbers unused skips them to keep its later draws.
void random_skip(int n);
