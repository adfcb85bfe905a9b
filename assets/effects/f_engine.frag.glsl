#version 120
#include "layout.glsl"
#include "object_surface.glsl"
// The running gear: machined steel heated to glowing in the colour set with glColor (TexCoord 4,
// unclamped; the scene gives it a red far above 1), brightest along the outlines, with a sharp
// moon highlight on the turned faces. Powers are written as products: the gear fills much of the
// screen close up, and every operation counts on a software rasterizer.
void main()
{
    vec3 n = drawn_side_normal();
    vec3 to_eye = way_to_viewer();
    vec3 heat = gl_TexCoord[4].rgb;
    vec3 moon = moon_direction;
    float diffuse = max(dot(n, moon), 0.0);
    float facing = abs(dot(n, to_eye));
    float s = max(dot(reflect(-moon, n), to_eye), 0.0);
    s *= s; s *= s; s *= s; s *= s;  // s^16
    float rim = (1.0 - facing) * (1.0 - facing);

    vec3 steel = vec3(0.22, 0.24, 0.27) * (0.15 + 0.85 * diffuse) + 0.7 * s;
    vec3 col = steel + heat * (0.06 + 0.3 * rim);
    vec3 glow = heat * 0.12 * (0.4 + rim) + 0.3 * s;
    gl_FragData[0] = vec4(col, 1.0);
    gl_FragData[1] = vec4(glow, 1.0);
}
