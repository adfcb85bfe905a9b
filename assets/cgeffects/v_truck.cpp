#version 120
#include "layout.glsl"
// The truck, its lamps and the crossing sign, drawn in their own coordinates: the object's
// transform arrives as ModelViewObject (the scene builds it on the texture matrix), the
// camera's as ModelViewProj. Faces are flat and the moon is far away, so the lighting is
// worked out here, per vertex. Hands the fragment program:
//   TexCoord 0  world position           TexCoord 3  object-space position
//   TexCoord 1  world normal (unit)      TexCoord 4  position relative to Reduction, the point
//   TexCoord 2  the viewer's position                the truck's band of light ends at
//   TexCoord 5  moon diffuse, highlight, rim, fog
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
    if (dot(n, to_eye) < 0.0) n = -n;
    vec3 moon = moon_direction;
    float diffuse = max(dot(n, moon), 0.0);
    float highlight = max(dot(n, normalize(moon + to_eye)), 0.0);
    highlight *= highlight;
    highlight *= highlight;
    highlight *= highlight;
    float rim = 1.0 - abs(dot(n, to_eye));

    gl_TexCoord[0] = world;
    gl_TexCoord[1] = vec4(n, 0.0);
    gl_TexCoord[2] = vec4(CameraPos, 1.0);
    gl_TexCoord[3] = vec4(gl_Vertex.xyz, 1.0);
    gl_TexCoord[4] = vec4(world.xyz - Reduction, 1.0);
    gl_TexCoord[5] = vec4(diffuse, highlight * highlight, rim * rim * sqrt(rim), exp(-max(distance - 60.0, 0.0) / 260.0));
    gl_FrontColor = gl_Color;
}
