// Fragment half of the game's object effect (with vertex_boatg.cpp): the helicopter and every
// object on the track, painted metal in the colour set with glColor, lit from the projector
// light with a highlight and a rim light, fading into the dark from 250 to 450 units away (the
// game draws no object further). The faces are
// flat, so their lighting comes worked out per vertex (gl_TexCoord[7], rim in gl_TexCoord[3].w).
// Bright colours (shots, pickups, a hit's flash) also go to the second output and glow.
//
// planecut cuts the object away: the fraction of it, 0 (whole) to 1, measured along
// u = dot(object position, cutaxis) + cutfrom, which runs from 0 at the end that goes first to
// 1 at the other (the scene sets the axis and origin from the mesh's size). Fragments with
// u < planecut are discarded and a hot seam glows along the cut.
#version 120
#include "powers.glsl"

uniform float planecut;
uniform vec3 cutaxis;
uniform float cutfrom;

void main()
{
    float u = dot(gl_TexCoord[3].xyz, cutaxis) + cutfrom;
    if (u < planecut) discard;
    float seam = planecut > 0.001 ? exp(-pow((u - planecut) / 0.025, 2.0)) : 0.0;

    vec4 lit = gl_TexCoord[7];
    float diffuse = abs(lit.x);
    float up = 0.5 + 0.5 * lit.y;
    float edge = clamp(gl_TexCoord[3].w, 0.0, 1.0);
    float rim = pow_2(edge) * edge;

    vec3 base = gl_Color.rgb;
    vec3 col = base * (0.12 + 0.65 * diffuse + 0.2 * up) + 0.45 * lit.z;
    col += 0.2 * rim * vec3(0.6, 0.8, 1.0);
    vec3 hot = vec3(1.0, 0.55, 0.2) * seam;
    col += hot;
    vec3 glow = max(base - 0.55, 0.0) * 1.6 + 0.4 * lit.z + 0.15 * rim * vec3(0.6, 0.8, 1.0) + hot;
    float haze = clamp(1.0 - (length(gl_TexCoord[4].xyz) - 250.0) / 200.0, 0.0, 1.0);
    gl_FragData[0] = vec4(col * haze, 1.0);
    gl_FragData[1] = vec4(glow * haze, 1.0);
}
