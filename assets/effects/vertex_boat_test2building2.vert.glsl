#version 120
// Solid objects that stand in rows (the honeycomb's columns, the tumbling cells, the temples),
// drawn in their own coordinates: the object's transform arrives as ModelViewObject (the scene
// builds it on the texture matrix), the camera's as ModelViewProj. Shrink.x draws the object
// shrunk towards its vertical axis by that fraction (0, the default, is full size; the
// honeycomb's columns grow in this way). Faces are flat and the moon is far away, so the
// lighting is worked out here, per vertex. Hands the fragment program:
//   TexCoord 0  world position           TexCoord 3  object-space position
//   TexCoord 1  world normal (unit)      TexCoord 4  moon diffuse, rim, highlight, fog
//   TexCoord 2  the viewer's position    TexCoord 5  object-space normal, and in w a number
//                                                    in 0..1 that differs from object to object
// (the object-space position is the shrunk one).
#include "moon_vertex.glsl"

uniform vec3 Shrink;

void main()
{
    vec4 vertex = gl_Vertex;
    vertex.xz *= 1.0 - clamp(Shrink.x, 0.0, 1.0);
    vec4 world = ModelViewObject * vertex;
    float distance;
    vec3 to_eye = toward_viewer(world, distance);
    vec3 n = world_normal();
    // Both sides of a face are lit alike.
    if (dot(n, to_eye) < 0.0) n = -n;
    object_hand_on(vertex, world, n);
    float rim = 1.0 - abs(dot(n, to_eye));
    float highlight = moon_highlight(n, to_eye);
    vec3 origin = (ModelViewObject * vec4(0.0, 0.0, 0.0, 1.0)).xyz;
    gl_TexCoord[4] = vec4(max(dot(n, moon_direction), 0.0), rim * rim, highlight * highlight, moon_fog(distance));
    gl_TexCoord[5] = vec4(gl_Normal, fract(sin(dot(floor(origin.xz + 0.5), vec2(12.9898, 78.233))) * 43758.5453));
}
