// libFuzzer harness: any bytes as a recorded camera path file, then the tremor index the scenes
// take from it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "geometry/recorded_path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    recorded_path rp;
    recorded_path_load_bytes(rp, data, size);
    const size_t n = size / recorded_path_record_size;
    if (rp.samples.size() != n || rp.first_values.size() != n || rp.second_values.size() != n) std::abort();
    for (double t : {0.0, 12.5, -3.0, 300000.0}) {
        uint32_t idx = 0;
        if (recorded_path_tremor_index(rp, 35 * t, idx) && idx >= rp.samples.size()) std::abort();
    }
    return 0;
}
