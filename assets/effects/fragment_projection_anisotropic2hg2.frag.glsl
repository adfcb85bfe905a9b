// Fragment half of the game's track effect (with vertex_boatg.cpp): the perforated plates of the
// half-pipe and the cog rings around it, dark metal tile by tile a little lighter or darker, lit
// from the projector light and from the track's axis, fading into the dark with distance. The
// faces are flat, so their lighting comes worked out per vertex (gl_TexCoord[7]); the plates
// are drawn with their inward faces culled.
//
// holes is the light inside the openings, 0 to 1: the faces that do not face the track's axis
// (the walls of the holes, the sides of the spokes and teeth) glow blue with it, and the glow
// goes to the second output, so the compositor makes it bloom.
#version 120

uniform float holes;

void main()
{
    vec4 lit = gl_TexCoord[7];
    vec3 world = gl_TexCoord[6].xyz;
    float diffuse = max(lit.x, 0.0);
    float fill = clamp(0.5 + 0.5 * lit.y, 0.0, 1.0);
    float wall = clamp(1.0 - abs(lit.y), 0.0, 1.0);
    float tile = fract(sin(dot(floor(world.xz / 3.0), vec2(12.9898, 78.233))) * 43758.5453);

    vec3 base = gl_Color.rgb * (0.88 + 0.15 * tile);
    vec3 col = base * (0.05 + 0.45 * diffuse + 0.25 * fill) + 0.12 * lit.z;
    vec3 glow = holes * wall * vec3(0.25, 0.6, 1.0);
    col += 0.5 * glow;
    gl_FragData[0] = vec4(col * lit.w, 1.0);
    gl_FragData[1] = vec4((glow + 0.06 * lit.z) * lit.w, 1.0);
}
