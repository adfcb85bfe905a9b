#version 120
// The truck, its lamps and the crossing sign, drawn in their own coordinates: the object's
// transform arrives as ModelViewObject (the scene builds it on the texture matrix), the
// camera's as ModelViewProj. Faces are flat and the moon is far away, so the lighting is
// worked out here, per vertex. Hands the fragment program:
//   TexCoord 0  world position           TexCoord 3  object-space position
//   TexCoord 1  world normal (unit)      TexCoord 4  position relative to Reduction, the point
//   TexCoord 2  the viewer's position                the truck's band of light ends at
//   TexCoord 5  moon diffuse, highlight, rim, fog
#include "moon_vertex.glsl"

uniform vec3 Reduction;

void main()
{
    vec4 world = ModelViewObject * gl_Vertex;
    float distance;
    vec3 to_eye = toward_viewer(world, distance);
    vec3 n = world_normal();
    // Both sides of a face are lit alike.
    if (dot(n, to_eye) < 0.0) n = -n;
    object_hand_on(gl_Vertex, world, n);
    float highlight = moon_highlight(n, to_eye);
    float rim = 1.0 - abs(dot(n, to_eye));
    gl_TexCoord[4] = vec4(world.xyz - Reduction, 1.0);
    gl_TexCoord[5] = vec4(max(dot(n, moon_direction), 0.0), highlight * highlight, rim * rim * sqrt(rim), moon_fog(distance));
}
