// Fragment half of the wreckage (vertex half vertex_boat): torn pieces in the colour set with
// glColor, dull under the lamp (a pool of radius planecut around the point under it) and glowing
// hot where they are seen edge-on, so the drifting cloud sparkles in the second output.
#version 120
#include "lit_surface.glsl"
#include "powers.glsl"

uniform float planecut;

void main()
{
    vec3 n, to_eye, vl;
    facing_surface(n, to_eye, vl);
    vec3 to_light = gl_TexCoord[5].xyz;

    float pool = exp(-pow(length(to_light.xz) / max(planecut, 1e-3), 2.0));
    float diffuse = max(dot(n, vl), 0.0);
    float facing = max(dot(n, normalize(vl + to_eye)), 0.0);
    float spec = pow_16(facing) * pow_8(facing) * pow_4(facing) * pow_2(facing);
    float edge = pow(1.0 - max(dot(n, to_eye), 0.0), 2.0);

    vec3 base = gl_Color.rgb;
    vec3 col = base * (0.06 + 0.15 * max(n.y, 0.0) + 0.6 * diffuse * pool) + 0.4 * spec * pool;
    vec3 glow = base * edge * 0.8 + 0.5 * spec * pool;
    col += 0.5 * glow;
    gl_FragData[0] = vec4(col, 1.0);
    gl_FragData[1] = vec4(glow, 1.0);
}
