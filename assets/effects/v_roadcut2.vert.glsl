#version 120
// Roads and tracks generated along paths: the ribbon's transform arrives as ModelViewObject,
// the camera's as ModelViewProj. Hands the fragment program the world position (TexCoord 0),
// the world normal (1), the viewer's position (2), the ribbon's own coordinates (3), the
// position relative to Reduction, the point a cut or trail is measured from (4; x is the
// distance ahead of it along the road), and, worked out per vertex (the ribbons' quads are
// short), the moon's diffuse light, a sheen towards the viewer and the fog (5).
#include "moon_vertex.glsl"

uniform vec3 Reduction;

void main()
{
    vec4 world = object_place(gl_Vertex);
    vec3 n = world_normal();
    float distance;
    vec3 to_eye = toward_viewer(world, distance);
    float sheen = moon_highlight(n, to_eye);
    gl_TexCoord[4] = vec4(world.xyz - Reduction, 1.0);
    gl_TexCoord[5] = vec4(max(dot(n, moon_direction), 0.0), sheen * sheen * sheen, moon_fog(distance), 0.0);
}
