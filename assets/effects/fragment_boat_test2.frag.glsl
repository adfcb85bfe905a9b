#version 120
#include "layout.glsl"
#include "fog.glsl"
#include "object_surface.glsl"
// Room blocks standing across the road, sliced open for the rider. A vertical plane along the
// road moves in from the viewer's side (z < 0) as ttime grows (0 = whole, 1 = at z = 4.6, just
// beyond the road's far edge) and removes everything before it above the floor height
// -21 + alphaplane, as far along the road as the cut point of the vertex program's Reduction
// (TexCoord 4, x < 0 is behind it). What stays is the far part of each room, open like a stage
// set. The section glows along its edges, a scan line of light crosses the blocks at world
// x = alphaplane2, and alpha2 lights the room from inside.
uniform float alpha2;
uniform float ttime;
uniform float alphaplane;
uniform float alphaplane2;

void main()
{
    vec3 p = gl_TexCoord[0].xyz;
    vec3 n = drawn_side_normal();
    vec3 o = gl_TexCoord[3].xyz;
    vec3 cut = gl_TexCoord[4].xyz;

    float opening = smoothstep(0.05, 0.7, ttime);
    float section_z = mix(-13.0, 4.6, opening);
    float floor_y = -21.0 + alphaplane;
    float behind = step(cut.x, 0.0);
    float above = step(floor_y, p.y);
    if (behind * above > 0.5 && p.z < section_z) discard;

    vec3 moon = moon_direction;
    float diffuse = max(dot(n, moon), 0.0);
    vec3 col = gl_Color.rgb * (0.1 + 0.12 * (0.5 + 0.5 * n.y) + 0.55 * diffuse);

    // Inside the room: within the walls, above the floor slab and below the ceiling slab.
    float inside = step(abs(o.x), room_half - room_wall + 0.01) * step(abs(o.z), room_half - room_wall + 0.01) *
                   step(room_slab - 0.01, o.y) * step(o.y, room_height - room_slab + 0.01);
    vec3 glow = vec3(1.0, 0.55, 0.25) * inside * clamp(alpha2, 0.0, 1.0) * 0.8;

    // Glowing rim along the cut, fading in as the passage opens.
    float rim = (1.0 - smoothstep(0.0, 0.45, abs(p.z - section_z))) * behind * above;
    glow += rim * step(0.01, opening) * vec3(0.4, 0.85, 1.0) * 1.2;
    // The scan line ahead of the cut.
    float scan = exp(-pow((p.x - alphaplane2) / 0.9, 2.0));
    glow += scan * vec3(0.5, 0.8, 1.0) * 0.8;

    float fog = fog_factor(length(gl_TexCoord[2].xyz - p), 60.0, 260.0);
    gl_FragData[0] = vec4((col + glow) * fog, 1.0);
    gl_FragData[1] = vec4(glow * fog, 1.0);
}
