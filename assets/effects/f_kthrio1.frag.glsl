#version 120
#include "layout.glsl"
#include "fog.glsl"
#include "object_surface.glsl"
// The tower at the start of the road. It is built from the ground up: alphaplane2 is the part
// still missing (1 = nothing yet, 0 = complete), and a glowing line marks the building front.
// Its glass storeys show lit windows. doit 1 draws only a lattice of the storeys' outlines.
uniform float alphaplane2;
uniform float doit;

void main()
{
    vec3 p = gl_TexCoord[0].xyz;
    vec3 n = drawn_side_normal();
    vec3 o = gl_TexCoord[3].xyz;

    // Height fraction from the base (-1.894) to the tip of the mast (3.36).
    float h = (o.y + 1.894) / 5.25;
    float built = 1.0 - clamp(alphaplane2, 0.0, 1.0);
    float front = built * 1.08 - 0.04;
    if (h > front) discard;

    vec3 moon = moon_direction;
    float diffuse = max(dot(n, moon), 0.0);
    vec3 col = gl_Color.rgb * (0.08 + 0.1 * (0.5 + 0.5 * n.y) + 0.45 * diffuse);

    // Windows: storeys every 0.5 from -1.294, panes across each face; some lit.
    float storey = (o.y + 1.294) / 0.5;
    float band = step(0.25, fract(storey)) * step(fract(storey), 0.85) * step(-1.294, o.y) * step(o.y, 1.706);
    float across = abs(n.x) > abs(n.z) ? o.z : o.x;
    float pane = step(0.18, fract(across * 5.0));
    float seed = fract(sin(dot(vec2(floor(storey), floor(across * 5.0)), vec2(12.9898, 78.233))) * 43758.5453);
    float lit = band * pane * step(0.45, seed) * step(abs(n.y), 0.5);
    vec3 glow = vec3(1.0, 0.75, 0.45) * lit * 0.4;

    float edge = exp(-abs(h - front) * 60.0) * step(0.001, alphaplane2);
    glow += vec3(0.5, 0.85, 1.0) * edge * 1.5;

    if (doit > 0.5) {
        float outline = 1.0 - smoothstep(0.0, 0.08, min(fract(storey), 1.0 - fract(storey)));
        if (outline < 0.5) discard;
        col = vec3(0.1);
        glow = vec3(0.4, 0.7, 1.0) * outline;
    }

    float fog = fog_factor(length(gl_TexCoord[2].xyz - p), 60.0, 260.0);
    gl_FragData[0] = vec4((col + glow) * fog, 1.0);
    gl_FragData[1] = vec4(glow * fog, 1.0);
}
