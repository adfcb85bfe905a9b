#version 120
#include "layout.glsl"
// Roads and tracks generated along paths: the ribbon's transform arrives as ModelViewObject,
// the camera's as ModelViewProj. Hands the fragment program the world position (TexCoord 0),
// the world normal (1), the viewer's position (2), the ribbon's own coordinates (3), the
// position relative to Reduction, the point a cut or trail is measured from (4; x is the
// distance ahead of it along the road), and, worked out per vertex (the ribbons' quads are
// short), the moon's diffuse light, a sheen towards the viewer and the fog (5).
uniform mat4 ModelViewProj;
uniform mat4 ModelViewObject;
uniform vec3 CameraPos;
uniform vec3 Reduction;

void main()
{
    vec4 world = ModelViewObject * gl_Vertex;
    gl_Position = ModelViewProj * world;
    vec3 n = mat3(ModelViewObject) * gl_Normal;
    n /= max(length(n), 1e-6);
    vec3 to_eye = CameraPos - world.xyz;
    float distance = length(to_eye);
    to_eye /= max(distance, 1e-6);
    vec3 moon = moon_direction;
    float sheen = max(dot(n, normalize(moon + to_eye)), 0.0);
    sheen *= sheen;
    sheen *= sheen;
    sheen *= sheen;
    gl_TexCoord[0] = world;
    gl_TexCoord[1] = vec4(n, 0.0);
    gl_TexCoord[2] = vec4(CameraPos, 1.0);
    gl_TexCoord[3] = vec4(gl_Vertex.xyz, 1.0);
    gl_TexCoord[4] = vec4(world.xyz - Reduction, 1.0);
    gl_TexCoord[5] = vec4(max(dot(n, moon), 0.0), sheen * sheen * sheen, exp(-max(distance - 60.0, 0.0) / 260.0), 0.0);
    gl_FrontColor = gl_Color;
}
