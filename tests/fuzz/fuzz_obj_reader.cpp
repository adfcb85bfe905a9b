// libFuzzer harness: any bytes as an OBJ file. The reader must end, stay inside its vertex list
// and leave only whole faces in its groups.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "geometry/obj_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<face_group> groups;
    const obj_parse_report r = obj_parse(text, groups);
    for (const face_group& g : groups)
        for (const quad_face& f : g)
            if (f.p0.state != 1 || f.p1.state != 1 || f.p2.state != 1 || f.p3.state != 1) std::abort();
    if (r.result == obj_read_result::stopped && r.stop_offset > size) std::abort();
    // A truncated file ended at its last byte, on a line that exists.
    if (r.result == obj_read_result::truncated && (r.stop_offset != size || r.stop_line < 1)) std::abort();
    return 0;
}
