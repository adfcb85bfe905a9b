// Fragment half of the sinking train (vertex half vertex_boat): dark steel in the colour set
// with glColor, lit by the lamp inside a pool of radius planecut around the point under it, with
// a hard cold highlight and a thin rim along its outline. The deeper it sinks below its track
// (world height -2), the further it fades into the dark.
#version 120
#include "lit_surface.glsl"
#include "powers.glsl"

uniform float planecut;

void main()
{
    vec3 n, to_eye, vl;
    facing_surface(n, to_eye, vl);
    vec3 to_light = gl_TexCoord[5].xyz;
    vec3 world = gl_TexCoord[6].xyz;

    float pool = exp(-pow(length(to_light.xz) / max(planecut, 1e-3), 2.0));
    float diffuse = max(dot(n, vl), 0.0);
    float facing = max(dot(n, normalize(vl + to_eye)), 0.0);
    float spec = pow_64(facing) * pow_16(facing);
    float rim = pow_4(1.0 - max(dot(n, to_eye), 0.0));
    float sunk = smoothstep(-12.0, -2.5, world.y);

    vec3 base = gl_Color.rgb;
    vec3 col = base * (0.25 + 0.2 * max(n.y, 0.0) + 1.6 * diffuse * pool) + 0.7 * spec * pool;
    vec3 glow = 0.6 * spec * pool + rim * vec3(0.3, 0.45, 0.7) * 0.4;
    col += 0.3 * glow;
    gl_FragData[0] = vec4(col * sunk, 1.0);
    gl_FragData[1] = vec4(glow * sunk, 1.0);
}
