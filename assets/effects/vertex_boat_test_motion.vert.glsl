#version 120
// Surfaces smeared along their motion: the object is stretched backwards along x by "stretch"
// (0 = still) before its transform, giving a streak for fast objects.
#include "object_place.glsl"

uniform float stretch;

void main()
{
    vec4 v = gl_Vertex;
    v.x -= stretch * max(-v.x, 0.0);
    object_place(v);
}
