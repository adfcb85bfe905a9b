#include "geometry/mesh.h"

#include "platform/gl_api.h"

#include <cmath>

#include "base/load_timing.h"
#include "geometry/obj_reader.h"

mesh motorcycle_mesh;
mesh truck_mesh;
mesh boat_mesh;
mesh room_mesh_global;

void mesh_load(mesh& m, const char* file_name, int32_t list_name) {
    const load_phase_timer timer(load_phase::meshes);
    if (m.loaded) return;
    m.loaded = 1;
    m.list_id = list_name;
    m.compile_pending = 1;
    obj_read(file_name, m.groups);
}

vec3 quad_face_normal(const quad_face& face) {
    vec3 a = face.p2 - face.p1;
    vec3 b = face.p0 - face.p1;
    vec_normalize(a);
    vec_normalize(b);
    vec3 c = b * a;
    // The dominant axis is weighted so that faces close to an axis read clearly under the flat
    // lighting; a tie for the largest magnitude weights nothing.
    const float ax = std::fabs(c.x), ay = std::fabs(c.y), az = std::fabs(c.z);
    if (ax > ay && ax > az)
        c.x = float(c.x * 1.4);
    else if (ay > ax && ay > az)
        c.y = float(c.y * 1.4);
    else if (az > ax && az > ay)
        c.z = float(c.z * 1.4);
    vec_normalize(c);
    vec3 n{1, 0, 0, 0};
    vec_negate(c, n);
    return n;
}

void draw_face_group(const face_group& group) {
    glBegin(GL_QUADS);
    for (const quad_face& f : group) {
        const vec3 n = quad_face_normal(f);
        glNormal3f(n.x, n.y, n.z);
        glVertex3f(f.p0.x, f.p0.y, f.p0.z);
        glVertex3f(f.p1.x, f.p1.y, f.p1.z);
        glVertex3f(f.p2.x, f.p2.y, f.p2.z);
        glVertex3f(f.p3.x, f.p3.y, f.p3.z);
    }
    glEnd();
}

void mesh_draw(mesh& m) {
    const bool use_list = m.list_id >= 0;
    if (use_list && !m.compile_pending) {
        glCallList(GLuint(m.list_id));
        return;
    }
    if (!use_list) {
        for (const face_group& g : m.groups) draw_face_group(g);
        return;
    }
    // Compiled first, then called: Mesa (22.3) compiling and executing a list of large
    // glBegin/glEnd brackets at once can report GL_INVALID_OPERATION ("Inside glBegin/glEnd")
    // for the city's towers, and compiling alone draws the same.
    glNewList(GLuint(m.list_id), GL_COMPILE);
    for (const face_group& g : m.groups) draw_face_group(g);
    glEndList();
    m.compile_pending = 0;
    glCallList(GLuint(m.list_id));
}
