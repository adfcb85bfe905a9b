// Fragment half of the old train effect (vertex half: vertex_boat.cpp): dark painted metal in
// the colour set with glColor, moonlit with a sharp highlight, a row of lit windows along the
// sides (faces that look across the track, in a band of world height above the rails), and a
// cool rim light; windows, highlight and rim go to the glow output.
#version 120
#include "layout.glsl"
#include "powers.glsl"

void main()
{
    vec3 n = normalize(gl_TexCoord[1].xyz);
    vec3 to_eye = normalize(gl_TexCoord[4].xyz);
    if (dot(n, to_eye) < 0.0) n = -n;
    vec3 p = gl_TexCoord[6].xyz;
    vec3 moon = moon_direction;
    float diffuse = max(dot(n, moon), 0.0);
    float facing = max(dot(n, normalize(moon + to_eye)), 0.0);
    float spec = pow_32(facing) * pow_8(facing);
    float grazing = 1.0 - max(dot(n, to_eye), 0.0);
    float rim = pow_2(grazing) * grazing;

    vec3 col = gl_Color.rgb * (0.2 + 0.4 * (0.5 + 0.5 * n.y) + 1.2 * diffuse) + 0.5 * spec;
    vec3 glow = 0.4 * spec + 0.35 * rim * vec3(0.5, 0.7, 1.0);
    // Windows: side faces, two units apart along the train, in a band of height.
    float side = step(0.8, abs(n.x));
    float band = fract(p.y / 4.0);
    float window = side * step(0.45, band) * step(band, 0.75) * step(0.3, fract(p.z / 2.0));
    col += window * vec3(1.0, 0.8, 0.5) * 0.6;
    glow += window * vec3(1.0, 0.75, 0.4) * 0.5;
    gl_FragData[0] = vec4(col, 1.0);
    gl_FragData[1] = vec4(glow, 1.0);
}
