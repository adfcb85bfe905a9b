#version 120
#include "layout.glsl"
#include "value_noise.glsl"
#include "object_surface.glsl"
// The rail scene's wagons: dark painted metal in the colour set with glColor, a moon highlight
// and a cold rim that goes to the glow output.
//   alphaengine  how solid the body is: 625 (and above) solid; as it falls towards 0 the body
//                thins to glowing ribs across the wagon, so the running gear shows through.
//   flames       how hard the wagon burns (0 = not at all; above 1 a blaze).
//   upper        the height (object y) up to which the flames climb, less a flicker.
uniform float alphaengine;
uniform float upper;
uniform float flames;

void main()
{
    vec3 p = gl_TexCoord[0].xyz;
    vec3 o = gl_TexCoord[3].xyz;
    // The body thins to ribs: what is kept of every half unit along the wagon.
    float solid = clamp(alphaengine / 60.0, 0.0, 1.0);
    float rib = fract(o.z * 2.0);
    if (solid < 0.999 && rib > 0.08 + 0.92 * solid) discard;
    float ghost = 1.0 - solid;

    vec3 n = drawn_side_normal();
    vec3 to_eye = way_to_viewer();
    vec3 moon = moon_direction;
    float diffuse = max(dot(n, moon), 0.0);
    float sky = 0.5 + 0.5 * n.y;
    float spec = max(dot(reflect(-moon, n), to_eye), 0.0);
    spec *= spec; spec *= spec; spec *= spec; spec *= spec; spec *= spec;  // ^32
    float edge = 1.0 - abs(dot(n, to_eye));
    float rim = edge * edge * edge;

    vec3 col = gl_Color.rgb * (0.1 + 0.15 * sky + 0.9 * diffuse) + 0.2 * spec;
    vec3 glow = 0.3 * rim * vec3(0.55, 0.75, 1.0) + 0.08 * spec;
    glow += ghost * vec3(0.5, 0.7, 1.0) * 0.12;
    col += ghost * vec3(0.08, 0.12, 0.16);

    // Flames: licking up to `upper` plus a flicker, hotter at their roots.
    float burn = max(flames, 0.0);
    if (burn > 0.0) {
        float tongue = noise(vec3(o.x * 2.0, o.y * 1.3 - p.z * 0.15, o.z * 1.5 + p.z * 0.05));
        float line = upper + 1.2 + 2.2 * tongue;
        float fire = burn * smoothstep(line, line - 1.6, o.y) * (0.5 + tongue);
        vec3 flame = mix(vec3(0.7, 0.12, 0.02), vec3(1.0, 0.6, 0.2), clamp(tongue * fire, 0.0, 1.0));
        col = mix(col, flame, clamp(fire, 0.0, 0.6) * (0.4 + 0.6 * tongue));
        glow += flame * min(fire, 1.5) * 0.25;
    }
    gl_FragData[0] = vec4(col, 1.0);
    gl_FragData[1] = vec4(glow, 1.0);
}
