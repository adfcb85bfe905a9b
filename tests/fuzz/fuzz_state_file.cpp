// libFuzzer harness: any bytes as a recorded state file ("state.txt"). The reader must end, and
// either accept the file within its limits or refuse it with a reason and nothing read.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "sequence/state_recorder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<state_snapshot> out(1);  // a stale recording must be replaced, never extended
    std::string problem;
    if (!parse_state(in, out, problem)) {
        if (!out.empty() || problem.empty()) std::abort();
        return 0;
    }
    if (out.size() > state_snapshot_limit) std::abort();
    for (const state_snapshot& s : out) {
        if (!std::isfinite(s.snapshot_time) || s.slot_entries.size() > state_entry_limit) std::abort();
        for (const state_entry& e : s.slot_entries)
            if (!std::isfinite(e.time)) std::abort();
    }
    return 0;
}
