#version 120
#include "layout.glsl"
#include "object_surface.glsl"
// The two hands that reach in under the crane: pale, waxy skin in the colour set with glColor,
// lit softly from above, with a cold light around their outline that goes to the glow output.
void main()
{
    vec3 n = drawn_side_normal();
    vec3 to_eye = way_to_viewer();
    vec3 moon = moon_direction;
    float lit = dot(n, moon);
    float diffuse = max(lit, 0.0);
    float wrap = 0.5 + 0.5 * lit;
    float edge = 1.0 - abs(dot(n, to_eye));
    float rim = edge * edge * sqrt(edge);  // edge^2.5
    float s = max(dot(reflect(-moon, n), to_eye), 0.0);
    s *= s; s *= s; s *= s;  // s^8

    vec3 skin = gl_Color.rgb * vec3(2.6, 2.3, 2.1);
    vec3 col = skin * (0.12 + 0.35 * wrap + 0.4 * diffuse) + 0.15 * s;
    vec3 glow = rim * vec3(0.5, 0.7, 1.0) * 0.6;
    gl_FragData[0] = vec4(col + glow * 0.5, 1.0);
    gl_FragData[1] = vec4(glow, 1.0);
}
