// Fragment half of the closing scene's effect for the road and the shards (with vertex_boat.cpp):
// a surface in the colour set with glColor, lit by the light rig (LightPos) with a highlight, a
// cool fill from the sky (y up) and the light's projected picture (light), fading into the
// night with distance from the eye.
//
// ttime is the light level (2.04 in a steady frame; the helicopter's flutter makes it waver);
// strong is the strength of the cool rim light on the edges, which also goes to the second
// output so the compositor makes it glow. A colour redder than it is green marks a hot shard
// (the scene paints the shards that are far from home orange): it glows by itself, on both
// outputs.
#version 120
#include "fog.glsl"
#include "lit_surface.glsl"
#include "powers.glsl"

uniform sampler2D light;
uniform float ttime;
uniform float strong;

void main()
{
    vec3 n, to_eye, to_light;
    facing_surface(n, to_eye, to_light);
    vec3 to_eye_far = gl_TexCoord[4].xyz;

    float level = 0.5 * ttime;
    float diffuse = max(dot(n, to_light), 0.0);
    float sky = 0.5 + 0.5 * n.y;
    vec3 h = normalize(to_light + to_eye);
    float facing = max(dot(n, h), 0.0);
    float spec = pow_32(facing) * pow_8(facing);
    float grazing = 1.0 - max(dot(n, to_eye), 0.0);
    float rim = pow_2(grazing) * grazing;

    vec3 projected = projector_picture(light, gl_TexCoord[2]) * diffuse;

    vec3 base = gl_Color.rgb;
    float heat = clamp((base.r - base.g) / 0.7, 0.0, 1.0);
    vec3 cool = vec3(0.55, 0.75, 1.0);
    vec3 col = level * (base * (0.05 + 0.5 * diffuse + 0.22 * sky * cool) + 0.5 * projected * base + 0.3 * spec);
    col += strong * 0.35 * rim * cool;
    col += heat * heat * vec3(1.0, 0.35, 0.05) * 0.9;
    vec3 glow = strong * 0.3 * rim * cool + 0.3 * spec * level + heat * heat * vec3(1.0, 0.3, 0.04);

    float fog = fog_factor(length(to_eye_far), 40.0, 120.0);
    gl_FragData[0] = vec4(col * fog, 1.0);
    gl_FragData[1] = vec4(glow * fog, 1.0);
}
