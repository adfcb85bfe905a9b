// Fragment half of the tablet effect (with vertex_boat2.cpp): a stele of polished black stone,
// lit from the side, whose faces (those facing +z or -z in the tablet's own frame) carry rows of
// glowing glyphs. The glyphs light up row by row from the base as tick rises from -1 to 1, the
// lit rows reaching the top at tick = 1 (ttime, a percentage, scales how far they can reach);
// the newest row burns brightest. height is the tablet's height in its own frame, so the rows
// fit whatever tablet is drawn. The glyphs go to the second output, which the compositor turns
// into glow.
#version 120
#include "lit_surface.glsl"
#include "powers.glsl"

uniform sampler2D decal;
uniform sampler2D light;
uniform float tick;
uniform float ttime;
uniform float height;

float hash(vec3 p)
{
    return fract(sin(dot(p, vec3(12.9898, 78.233, 37.719))) * 43758.5453);
}

void main()
{
    vec3 n, to_eye, to_light;
    facing_surface(n, to_eye, to_light);
    vec3 o = gl_TexCoord[3].xyz;
    vec3 on = normalize(gl_TexCoord[7].xyz + vec3(0.0, 1e-6, 0.0));

    float diffuse = max(dot(n, to_light), 0.0);
    float mirrored = max(dot(reflect(-to_light, n), to_eye), 0.0);
    float spec = pow_32(mirrored) * pow_16(mirrored) * pow_2(mirrored);
    float grazing = 1.0 - max(dot(n, to_eye), 0.0);
    float fresnel = pow_2(grazing) * grazing;
    vec3 stone = vec3(0.03, 0.032, 0.038) + 0.3 * gl_Color.rgb;
    vec3 col = stone * (0.4 + 1.2 * diffuse) + 0.45 * spec + 0.05 * fresnel * vec3(0.5, 0.6, 0.8);

    // Glyph cells 0.55 wide and 0.8 high, each a 3 x 4 dot pattern, inside a margin.
    float hgt = max(height, 1e-3);
    float face = step(0.9, abs(on.z));
    float inside = step(abs(o.x), 0.22 * hgt) * step(0.14 * hgt, o.y) * step(o.y, 0.86 * hgt);
    vec2 g = vec2(o.x / 0.55, o.y / 0.8);
    vec2 cell = floor(g);
    vec2 dots = floor(fract(g) * vec2(4.0, 5.0));
    float bit = step(0.5, hash(vec3(cell * 7.0 + dots, sign(o.z))));
    float in_dot = step(0.5, dots.x) * step(dots.x, 3.5) * step(0.5, dots.y) * step(dots.y, 4.5);
    float reach = 0.14 * hgt + 0.72 * hgt * clamp(0.5 + 0.5 * tick, 0.0, 1.0) * clamp(ttime / 100.0, 0.0, 1.0);
    float lit = step(o.y, reach);
    float front = exp(-pow((reach - o.y) / 0.9, 2.0));
    vec3 ink = vec3(0.35, 0.85, 1.0) * (0.8 + 1.5 * front);
    vec3 glyphs = face * inside * bit * in_dot * lit * ink;
    col += glyphs;
    gl_FragData[0] = vec4(col, 1.0);
    gl_FragData[1] = vec4(glyphs * 0.9 + 0.2 * spec, 1.0);
}
