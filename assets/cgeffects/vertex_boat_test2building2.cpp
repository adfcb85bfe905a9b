#version 120
#include "layout.glsl"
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
uniform mat4 ModelViewProj;
uniform mat4 ModelViewObject;
uniform vec3 CameraPos;
uniform vec3 Shrink;

void main()
{
    vec4 vertex = gl_Vertex;
    vertex.xz *= 1.0 - clamp(Shrink.x, 0.0, 1.0);
    vec4 world = ModelViewObject * vertex;
    gl_Position = ModelViewProj * world;
    vec3 n = mat3(ModelViewObject) * gl_Normal;
    n /= max(length(n), 1e-6);
    vec3 to_eye = CameraPos - world.xyz;
    float distance = length(to_eye);
    to_eye /= max(distance, 1e-6);
    // Both sides of a face are lit alike.
    if (dot(n, to_eye) < 0.0) n = -n;
    vec3 moon = moon_direction;
    float diffuse = max(dot(n, moon), 0.0);
    float rim = 1.0 - abs(dot(n, to_eye));
    float highlight = max(dot(n, normalize(moon + to_eye)), 0.0);
    highlight *= highlight;
    highlight *= highlight;
    highlight *= highlight;
    float fog = exp(-max(distance - 60.0, 0.0) / 260.0);
    vec3 origin = (ModelViewObject * vec4(0.0, 0.0, 0.0, 1.0)).xyz;

    gl_TexCoord[0] = world;
    gl_TexCoord[1] = vec4(n, 0.0);
    gl_TexCoord[2] = vec4(CameraPos, 1.0);
    gl_TexCoord[3] = vec4(vertex.xyz, 1.0);
    gl_TexCoord[4] = vec4(diffuse, rim * rim, highlight * highlight, fog);
    gl_TexCoord[5] = vec4(gl_Normal, fract(sin(dot(floor(origin.xz + 0.5), vec2(12.9898, 78.233))) * 43758.5453));
    gl_FrontColor = gl_Color;
}
