// SHA-256 (FIPS 180-4), for the run directory's manifest: the generators record the digest of
// every file they write, and --check-assets compares the files against it.
//
// Use: either in one call, sha256_hex(bytes, size), or in pieces:
//   sha256_state s;  sha256_update(s, part1, n1);  sha256_update(s, part2, n2);
//   std::string digest = sha256_finish_hex(s);     // 64 lower-case hex digits
// A finished state must be reset (sha256_state{}) before it is used again. Never fails; any
// thread, one state per thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct sha256_state {
    uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                     0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};  // the running digest
    uint8_t block[64] = {};  // bytes of the block being filled
    size_t block_used = 0;   // how many of them are filled
    uint64_t total = 0;      // bytes hashed so far
};

void sha256_update(sha256_state& s, const void* data, size_t size);
// Pads, hashes the last block and returns the digest as hex text.
std::string sha256_finish_hex(sha256_state& s);

std::string sha256_hex(const void* data, size_t size);
