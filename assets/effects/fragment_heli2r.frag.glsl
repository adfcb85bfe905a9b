// Fragment half of the closing scene's effect for the damaged helicopter (with vertex_boat.cpp):
// glossy paint in the colour set with glColor, lit by the light rig (LightPos) with a sharp
// highlight, a cool fill from the sky (y up), the light's projected picture (light) and a
// reflection of it, fading into the night with distance from the eye.
//
// ttime is the light level (2.04 in a steady frame, wavering slightly with the flutter the
// scene gives it); strong is the strength of the cool rim light around the machine's outline,
// which also goes to the second output so the compositor makes the outline glow.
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
    float spec = pow_64(facing) * pow_4(facing) * pow_2(facing);
    float grazing = 1.0 - max(dot(n, to_eye), 0.0);
    float rim = pow_2(grazing) * sqrt(grazing);  // grazing^2.5
    vec3 r = reflect(-to_eye, n);
    vec3 mirror = texture2D(light, vec2(0.5 + 0.5 * r.x, 0.5 + 0.45 * r.y)).rgb;

    vec3 projected = projector_picture(light, gl_TexCoord[2]) * diffuse;

    vec3 base = gl_Color.rgb;
    vec3 cool = vec3(0.55, 0.75, 1.0);
    vec3 col = level * (base * (0.06 + 0.55 * diffuse + 0.25 * sky * cool) + 0.4 * projected * base +
                        0.15 * mirror * base + 0.6 * spec);
    col += strong * 0.4 * rim * cool;
    vec3 glow = strong * 0.35 * rim * cool + 0.5 * spec * level;

    float fog = fog_factor(length(to_eye_far), 40.0, 120.0);
    gl_FragData[0] = vec4(col * fog, 1.0);
    gl_FragData[1] = vec4(glow * fog, 1.0);
}
