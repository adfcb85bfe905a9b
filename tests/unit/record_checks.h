// What the record tests of the scenes share: two records compared field by field (what submit
// would draw from them), and the steps of a kind in a record's transform.
#pragma once

#include <cstring>

#include "sequence/scene_record.h"

namespace record_checks {

inline bool same_steps(const transform_list& a, const transform_list& b) {
    if (a.count != b.count || a.full != b.full) return false;
    for (int i = 0; i < a.count; ++i) {
        const transform_step &x = a.steps[i], &y = b.steps[i];
        if (x.op != y.op || x.a != y.a || x.b != y.b || x.c != y.c || x.d != y.d) return false;
    }
    return true;
}

inline bool same_params(const param_list& a, const param_list& b) {
    if (a.count != b.count || a.full != b.full) return false;
    for (int i = 0; i < a.count; ++i) {
        const param_step &x = a.steps[i], &y = b.steps[i];
        if (x.op != y.op || x.slot != y.slot || x.cell != y.cell || x.value != y.value || x.x != y.x ||
            x.y != y.y || x.z != y.z)
            return false;
        if ((x.name == nullptr) != (y.name == nullptr) || (x.name && std::strcmp(x.name, y.name) != 0)) return false;
    }
    return true;
}

inline bool same_record(const object_record& a, const object_record& b) {
    if (a.effect != b.effect || a.primed != b.primed || a.seed != b.seed || a.cull != b.cull ||
        a.part_count != b.part_count || a.fixed_function != b.fixed_function || !same_params(a.params, b.params))
        return false;
    for (int k = 0; k < a.part_count; ++k) {
        const object_part &p = a.parts[k], &q = b.parts[k];
        if (!same_steps(p.transform, q.transform) || !same_params(p.params, q.params)) return false;
        if (p.coloured != q.coloured || std::memcmp(p.colour, q.colour, sizeof p.colour) != 0) return false;
        if (p.shape.kind != q.shape.kind) return false;
    }
    return true;
}

inline int steps_of(const object_part& p, transform_step::kind op) {
    int n = 0;
    for (int i = 0; i < p.transform.count; ++i) n += p.transform.steps[i].op == op;
    return n;
}

inline bool overflowed(const object_record& r) {
    if (r.params.full || r.params_after.full) return true;
    for (int k = 0; k < r.part_count; ++k)
        if (r.parts[k].transform.full || r.parts[k].params.full) return true;
    return false;
}

// The value a parameter list gives the float parameter `name` last, or NAN when it sets none.
inline double param_value(const param_list& params, const char* name) {
    double value = __builtin_nan("");
    for (int i = 0; i < params.count; ++i)
        if (params.steps[i].name && std::strcmp(params.steps[i].name, name) == 0) value = params.steps[i].value;
    return value;
}

}  // namespace record_checks
