#version 120
#include "layout.glsl"
#include "fog.glsl"
// The road: dark surface tinted by glColor, pale edge lines and glowing centre dashes (the
// dashes' normals point down), a pool of headlight centred at world x = alphaplane2 ahead of the
// rider, and a fading tyre trail behind the cut point of the vertex program's Reduction
// (TexCoord 4, x < 0 is behind it). alpha2 adds a uniform glow to the whole road.
uniform float alpha2;
uniform float alphaplane2;

void main()
{
    vec3 p = gl_TexCoord[0].xyz;
    vec3 n = gl_TexCoord[1].xyz;
    vec3 cut = gl_TexCoord[4].xyz;
    vec3 moon = moon_direction;
    vec3 base = gl_Color.rgb;

    vec3 col;
    vec3 glow = vec3(0.0);
    float across = abs(p.z);
    if (n.y < -0.5) {
        // Centre dash.
        glow = vec3(0.8, 0.85, 0.9) * 0.7;
        col = vec3(0.5);
    } else if (n.y > 0.5) {
        float diffuse = max(dot(n, moon), 0.0);
        float grain = fract(sin(dot(floor(p.xz * 3.0), vec2(12.9898, 78.233))) * 43758.5453);
        col = base * (0.05 + 0.2 * diffuse) * (0.85 + 0.3 * grain);
        float edge_line = 1.0 - smoothstep(0.08, 0.16, abs(across - 3.55));
        col += vec3(0.35, 0.4, 0.45) * edge_line;
        glow += vec3(0.15, 0.2, 0.25) * edge_line;
        // Headlight pool, longer than wide.
        float pool = exp(-pow((p.x - alphaplane2) / 7.0, 2.0)) * (1.0 - smoothstep(1.5, 4.0, across));
        col += vec3(1.0, 0.85, 0.6) * pool * 0.3;
        glow += vec3(1.0, 0.8, 0.5) * pool * 0.12;
        // Tyre trail.
        float trail = step(cut.x, 0.0) * exp(cut.x / 45.0) * (1.0 - smoothstep(0.1, 0.45, across));
        col += vec3(1.0, 0.4, 0.1) * trail * 0.8;
        glow += vec3(1.0, 0.35, 0.08) * trail * 0.7;
    } else {
        // Side walls.
        float diffuse = max(dot(n, moon), 0.0);
        col = base * (0.03 + 0.12 * diffuse);
    }
    col += base * clamp(alpha2, 0.0, 1.0) * 0.3;

    float fog = fog_factor(length(gl_TexCoord[2].xyz - p), 60.0, 260.0);
    gl_FragData[0] = vec4(col * fog, 1.0);
    gl_FragData[1] = vec4(glow * fog, 1.0);
}
