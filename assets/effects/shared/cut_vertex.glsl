// Surfaces that a moving plane cuts open: the coordinates of object_place.glsl, and the
// position relative to Reduction, the point the cut is measured from (TexCoord 4; x is the
// distance ahead of it along the road).
#include "object_place.glsl"

uniform vec3 Reduction;

void main()
{
    vec4 world = object_place(gl_Vertex);
    gl_TexCoord[4] = vec4(world.xyz - Reduction, 1.0);
}
