// Fragment half of the boat effect (with vertex_boat.cpp): the hull in the colour set with
// glColor, lit from the side by the light and from above by the sky, with a soft highlight, a
// cool rim light and faint bands of reflected light along the hull.
//
// planecut is the spacing of the bands in world units (0: no bands); ttime moves them (seconds).
// The rim light and the highlight go to the second output, which the compositor turns into
// glow.
#version 120
#include "lit_surface.glsl"
#include "powers.glsl"

uniform sampler2D decal;
uniform sampler2D light;
uniform float planecut;
uniform float ttime;

void main()
{
    vec3 n, to_eye, to_light;
    facing_surface(n, to_eye, to_light);
    vec3 p = gl_TexCoord[6].xyz;

    float diffuse = max(dot(n, to_light), 0.0);
    float above = 0.5 + 0.5 * n.y;
    float facing = max(dot(n, normalize(to_light + to_eye)), 0.0);
    float spec = pow_16(facing) * pow_8(facing) * pow_4(facing) * pow_2(facing);
    float grazing = 1.0 - max(dot(n, to_eye), 0.0);
    float rim = pow_2(grazing) * grazing;
    float bands = 0.0;
    if (planecut > 0.0)
        bands = pow_16(0.5 + 0.5 * sin(6.2831853 * (p.y / planecut - 0.2 * ttime)));

    vec3 base = gl_Color.rgb;
    vec3 col = base * (0.06 + 0.42 * diffuse + 0.12 * above) + 0.2 * spec + 0.08 * bands * base;
    vec3 glow = 0.15 * spec + 0.2 * rim * vec3(0.55, 0.7, 1.0);
    col += 0.15 * rim * vec3(0.55, 0.7, 1.0);
    gl_FragData[0] = vec4(col, 1.0);
    gl_FragData[1] = vec4(glow, 1.0);
}
