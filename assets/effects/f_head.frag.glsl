#version 120
#include "layout.glsl"
#include "object_surface.glsl"
// The head that looms over the track: a dark, stone-like face in the colour set with glColor,
// fine horizontal bands of light crossing it (world y) and a strong cold rim that goes to the
// glow output, so the head reads as a silhouette against the night.
void main()
{
    vec3 p = gl_TexCoord[0].xyz;
    vec3 n = drawn_side_normal();
    vec3 to_eye = way_to_viewer();
    vec3 moon = moon_direction;
    float diffuse = max(dot(n, moon), 0.0);
    float edge = 1.0 - abs(dot(n, to_eye));
    float rim = edge * edge;
    float bands = smoothstep(0.82, 1.0, 0.5 + 0.5 * sin(p.y * 2.2));

    vec3 col = gl_Color.rgb * (0.25 + 1.6 * diffuse);
    vec3 glow = rim * vec3(0.45, 0.65, 0.95) * 0.8 + bands * vec3(0.3, 0.45, 0.6) * 0.35;
    gl_FragData[0] = vec4(col + glow * 0.6, 1.0);
    gl_FragData[1] = vec4(glow, 1.0);
}
