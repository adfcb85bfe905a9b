#version 120
#include "layout.glsl"
#include "fog.glsl"
// The terrain: the height field's colour, darker in the valleys and lighter on the ridges, a
// faint honeycomb of light lines over the ground, and a glowing front that spreads from the
// middle of the field as time alphaplane2 passes (it reaches the edges about ten seconds after
// -8.5). doit 0 is the first terrain (cool light, grown by the front), doit 1 the second, lying
// further along the road (violet light, always whole).
uniform float alphaplane2;
uniform float doit;

// Distance to the nearest edge of a hexagonal grid of the given cell size in the plane.
float hex_edge(vec2 q, float size)
{
    q /= size;
    vec2 r = vec2(1.0, 1.7320508);
    vec2 h = r * 0.5;
    vec2 a = mod(q, r) - h;
    vec2 b = mod(q - h, r) - h;
    vec2 g = dot(a, a) < dot(b, b) ? a : b;
    g = abs(g);
    return (0.5 - max(dot(g, normalize(vec2(1.0, 1.7320508))), g.x)) * size;
}

float ease2(float x)
{
    float c = 0.5 + 0.5 * cos(3.14159265 * clamp(x, 0.0, 1.0));
    float e = 1.0 - c * sqrt(c);  // 1 - c^1.5
    return e * e;
}

// Height of the road's surface at world x: it climbs from -170 to -20 between x = -279 and -29,
// runs level to 471, sinks to -70 by 721 and stays there to its end at 1070 (layout.glsl).
float road_height(float x)
{
    float i = x - road_world_first_x;
    float y = i < road_climb_points ? road_climb * ease2(i / road_ease_points) - road_climb
                                    : road_sink * (1.0 - ease2((i - road_climb_points) / road_ease_points)) - road_sink;
    return y + road_offset_y;
}

void main()
{
    vec3 p = gl_TexCoord[0].xyz;
    vec3 n = normalize(gl_TexCoord[1].xyz + vec3(0.0, 1e-4, 0.0));
    vec3 o = gl_TexCoord[3].xyz;
    float second = step(0.5, doit);

    float radius = 65.0 * (alphaplane2 + 8.5);
    float from_middle = length(o.xz);
    if (second < 0.5 && from_middle > radius) discard;
    // The height image carries the road's valley, so the ground stays below the road; only
    // near the road's start, where the road runs deeper than the lowest ground, does the
    // ground still rise above it, and there a cutting opens for it (its lips glow).
    float rise = p.y - road_height(p.x);
    float over_road = step(road_world_first_x, p.x) * step(p.x, road_world_last_x) * step(-1.0, rise);
    float cutting = 7.0 + 1.5 * clamp(rise, 0.0, 9.0);
    if (over_road > 0.5 && abs(p.z) < cutting) discard;

    vec3 moon = moon_direction;
    float height = clamp(o.y / 50.0, 0.0, 1.0);
    float light = (0.25 + 0.6 * max(dot(n, moon), 0.0)) * (0.35 + 1.1 * height);
    vec3 col = gl_Color.rgb * light;

    vec3 line_colour = mix(vec3(0.25, 0.6, 0.9), vec3(0.6, 0.3, 0.9), second);
    float line = 1.0 - smoothstep(0.2, 0.9, hex_edge(o.xz, 22.0));
    vec3 glow = line_colour * line * mix(0.25, 0.14, second) * (0.4 + height);
    float front = (1.0 - second) * exp(-abs(from_middle - radius) / 6.0);
    glow += vec3(0.5, 0.85, 1.0) * front;
    glow += over_road * (1.0 - smoothstep(0.0, 1.5, abs(p.z) - cutting)) * vec3(0.4, 0.85, 1.0);
    col += glow * 0.6;

    float fog = fog_factor(length(gl_TexCoord[2].xyz - p), 60.0, 260.0);
    gl_FragData[0] = vec4(col * fog, 1.0);
    gl_FragData[1] = vec4(glow * fog, 1.0);
}
