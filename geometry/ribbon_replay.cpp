#include "geometry/ribbon_replay.h"

#include "platform/gl_api.h"

#include <cstdint>
#include <vector>

#include "base/display_list_names.h"

namespace {

struct kept_list {
    ribbon_member member = ribbon_member::boat_track;
    const spline_path* path = nullptr;
    double depth = 0;
    std::vector<vec3> points;  // the path's points the list was made from
    bool made = false;         // the slot's list holds a member
    uint64_t last_drawn = 0;
};

struct replay_store {
    std::vector<kept_list> slots = std::vector<kept_list>(ribbon_replay_slots);
    GLuint name(const kept_list& k) const {
        return GLuint(ribbon_list_names) + GLuint(&k - slots.data());
    }
    uint64_t context = 0;  // the context the lists were made in
    uint64_t draws = 0;
    size_t generated = 0;
};

replay_store& store() {
    static replay_store s;
    return s;
}

bool same_points(const std::vector<vec3>& a, const std::vector<vec3>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].state != b[i].state || a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z)
            return false;
    return true;
}

bool holds(const kept_list& k, ribbon_member member, const spline_path& path, double depth) {
    return k.made && k.member == member && k.path == &path && k.depth == depth;
}

// The slot of member over path at depth, or the one to make it in: a free one, or the one drawn
// longest ago.
kept_list& slot_for(replay_store& s, ribbon_member member, const spline_path& path, double depth) {
    kept_list* oldest = &s.slots.front();
    for (kept_list& k : s.slots) {
        if (holds(k, member, path, depth)) return k;
        if (!k.made) oldest = &k;
        if (oldest->made && k.last_drawn < oldest->last_drawn) oldest = &k;
    }
    return *oldest;
}

}  // namespace

void ribbon_replay(ribbon_member member, const spline_path& path, double depth,
                   const std::function<void(ribbon_sink&)>& generate) {
    replay_store& s = store();
    // Lists die with their context: those of an earlier one are forgotten, not deleted.
    if (s.context != gl_context_serial()) {
        for (kept_list& k : s.slots) k.made = false;
        s.context = gl_context_serial();
    }
    kept_list& k = slot_for(s, member, path, depth);
    k.last_drawn = ++s.draws;
    if (!holds(k, member, path, depth) || !same_points(k.points, path.points)) {
        k.made = true;
        k.member = member;
        k.path = &path;
        k.depth = depth;
        k.points.assign(path.points.begin(), path.points.end());
        ++s.generated;
        glNewList(s.name(k), GL_COMPILE);
        generate(gl_ribbon_sink());
        glEndList();
    }
    glCallList(s.name(k));
}

size_t ribbon_replay_generated() { return store().generated; }

void ribbon_replay_forget() {
    replay_store& s = store();
    for (kept_list& k : s.slots) {
        if (k.made && s.context == gl_context_serial()) glDeleteLists(s.name(k), 1);
        k.made = false;
    }
    s.draws = 0;
    s.generated = 0;
}
