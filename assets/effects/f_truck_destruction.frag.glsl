#version 120
#include "layout.glsl"
#include "fog.glsl"
#include "powers.glsl"
// The shards: the truck's grey metal, moonlit on both sides of each face, and heat read from
// the grey the scene gives each shard (0.3 = cold; the hotter, the nearer 1): hot shards glow
// orange to white and light the glow output.
void main()
{
    vec3 p = gl_TexCoord[0].xyz;
    vec3 n = normalize(gl_TexCoord[1].xyz + vec3(0.0, 1e-4, 0.0));
    vec3 to_eye = normalize(gl_TexCoord[2].xyz - p);
    if (dot(n, to_eye) < 0.0) n = -n;
    vec3 moon = moon_direction;
    float diffuse = max(dot(n, moon), 0.0);
    float facing = max(dot(n, normalize(moon + to_eye)), 0.0);
    float spec = pow_16(facing) * pow_4(facing);

    float heat = clamp((gl_Color.r - 0.3) / 0.7, 0.0, 1.0);
    vec3 metal = vec3(0.3, 0.31, 0.34) * (0.15 + 0.25 * (0.5 + 0.5 * n.y) + 0.9 * diffuse) + 0.35 * spec;
    vec3 hot = mix(vec3(1.0, 0.35, 0.05), vec3(1.0, 0.95, 0.85), heat * heat);
    vec3 col = mix(metal, hot * 1.3, smoothstep(0.0, 0.25, heat));
    vec3 glow = hot * heat * 1.2 + 0.2 * spec;

    float fog = fog_factor(length(gl_TexCoord[2].xyz - p), 60.0, 260.0);
    gl_FragData[0] = vec4(col * fog, 1.0);
    gl_FragData[1] = vec4(glow * fog, 1.0);
}
