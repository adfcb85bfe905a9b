#version 120
#include "layout.glsl"
#include "fog.glsl"
#include "object_surface.glsl"
// Room blocks beside the road: moonlit concrete in the colour set with glColor, thin cool
// outlines along the block's edges, and a warm light inside the room whose strength is alpha2
// (0 = dark, 1 = fully lit), seen through the windows and sent to the glow output.
uniform float alpha2;

void main()
{
    vec3 p = gl_TexCoord[0].xyz;
    vec3 n = drawn_side_normal();
    vec3 o = gl_TexCoord[3].xyz;
    vec3 moon = moon_direction;
    float diffuse = max(dot(n, moon), 0.0);
    float sky = 0.5 + 0.5 * n.y;
    vec3 col = gl_Color.rgb * (0.05 + 0.08 * sky + 0.26 * diffuse);

    // Inner faces of walls, floor and ceiling (room_half, room_height and room_wall of layout.glsl).
    float inside = step(abs(o.x), 8.66) * step(abs(o.z), 8.66) * step(0.44, o.y) * step(o.y, 10.56);
    float lamp = 0.45 + 0.55 * smoothstep(10.5, 4.0, o.y);
    vec3 glow = vec3(1.0, 0.6, 0.28) * inside * lamp * clamp(alpha2, 0.0, 1.0) * 0.9;

    // Outer edges: where two of the three coordinates lie on the block's outline.
    vec3 d = vec3(abs(abs(o.x) - room_half), min(abs(o.y), abs(o.y - room_height)), abs(abs(o.z) - room_half));
    vec3 e = 1.0 - smoothstep(0.05, 0.22, d);
    float edge = clamp(e.x * e.y + e.y * e.z + e.x * e.z, 0.0, 1.0) * (1.0 - inside);
    glow += edge * vec3(0.35, 0.55, 0.7) * 0.5;

    float fog = fog_factor(length(gl_TexCoord[2].xyz - p), 60.0, 260.0);
    gl_FragData[0] = vec4((col + glow) * fog, 1.0);
    gl_FragData[1] = vec4(glow * fog, 1.0);
}
