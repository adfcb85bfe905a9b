// Fragment half of the vehicle effect: painted metal in the colour set with glColor, lit from
// the projector light with a sharp highlight and a sky fill from above (z up), the projector's
// picture (light) where the surface faces it, and a rim light that goes to the second output
// with the highlight, so the compositor makes the edges glow.
#version 120
#include "lit_surface.glsl"
#include "powers.glsl"

uniform sampler2D decal;
uniform sampler2D light;

void main()
{
    vec3 n, to_eye, to_light;
    facing_surface(n, to_eye, to_light);

    float diffuse = max(dot(n, to_light), 0.0);
    float fill = 0.55 + 0.45 * n.z;
    vec3 h = normalize(to_light + to_eye);
    float facing = max(dot(n, h), 0.0);
    float spec = pow_32(facing) * pow_16(facing) * pow_2(facing);
    float grazing = 1.0 - max(dot(n, to_eye), 0.0);
    float rim = pow_2(grazing) * grazing;

    vec3 projected = projector_picture(light, gl_TexCoord[2]) * diffuse;

    vec3 base = gl_Color.rgb;
    vec3 col = base * (0.08 + 0.6 * diffuse + 0.25 * fill) + 0.4 * projected * base + 0.5 * spec;
    col += 0.25 * rim * vec3(0.6, 0.8, 1.0);
    gl_FragData[0] = vec4(col, 1.0);
    gl_FragData[1] = vec4(0.6 * spec + 0.3 * rim * vec3(0.6, 0.8, 1.0), 1.0);
}
