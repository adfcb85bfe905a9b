// Fragment half of the boat scene's bridge (vertex half v_roadcut3): the track in the colour set
// with glColor. Rail tops and sleeper tops (faces looking up) shine under the lamp inside a pool
// of radius planecut around the point under it and glint towards the viewer; the walls below
// them stay dark with a cold rim. The deeper the bridge sinks below its height of -2.8, the
// further it fades into the dark.
#version 120
#include "fog.glsl"
#include "powers.glsl"

uniform float planecut;

void main()
{
    vec3 p = gl_TexCoord[0].xyz;
    vec3 n = normalize(gl_TexCoord[1].xyz + vec3(0.0, 1e-4, 0.0));
    vec3 to_eye = normalize(gl_TexCoord[2].xyz - p);
    vec3 to_light = gl_TexCoord[5].xyz;
    if (dot(n, to_eye) < 0.0) n = -n;
    vec3 vl = normalize(to_light);

    float pool = exp(-pow(length(to_light.xz) / max(planecut, 1e-3), 2.0));
    float diffuse = max(dot(n, vl), 0.0);
    float facing = max(dot(n, normalize(vl + to_eye)), 0.0);
    float spec = pow_32(facing) * pow_16(facing) * pow_2(facing);
    float up = smoothstep(0.5, 0.9, n.y);
    float grazing = 1.0 - max(dot(n, to_eye), 0.0);
    float rim = pow_2(grazing) * grazing;
    float sunk = smoothstep(-14.0, -3.3, p.y);

    vec3 base = gl_Color.rgb;
    vec3 col = base * (0.06 + 0.12 * up + 0.7 * diffuse * pool) + 0.6 * spec * up;
    vec3 glow = base * (0.35 * spec * up + 0.12 * rim * (1.0 - up)) + base * 0.1 * up * pool;
    col += 0.4 * glow;
    float fog = fog_factor(length(gl_TexCoord[2].xyz - p), 40.0, 120.0);
    gl_FragData[0] = vec4(col * sunk * fog, 1.0);
    gl_FragData[1] = vec4(glow * sunk * fog, 1.0);
}
