// Fragment half of the helicopter effect (with vertex_boat.cpp): the machine and the pieces of
// its nose in the paint colour set with glColor, lit from the side by the light and from above
// by the sky, with a glossy highlight and the lights of the city below mirrored in the paint.
//
// ttime is the gloss: the strength of the highlight and of the mirrored lights (3 for the new
// machine, lower as it is damaged, 0 for none); posx is the distance flown (world z scaled), by
// which the mirrored lights slide past, so they move as the machine flies over the city. A rim
// light and the highlight go to the second output, which the compositor turns into glow.
#version 120
#include "lit_surface.glsl"
#include "powers.glsl"

uniform sampler2D decal;
uniform sampler2D light;
uniform float ttime;
uniform float posx;

float hash(vec2 p)
{
    return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453);
}

void main()
{
    vec3 n, to_eye, to_light;
    facing_surface(n, to_eye, to_light);

    float gloss = max(ttime, 0.0);
    float diffuse = max(dot(n, to_light), 0.0);
    float above = 0.5 + 0.5 * n.y;
    vec3 h = normalize(to_light + to_eye);
    float facing = max(dot(n, h), 0.0);
    float spec = pow_32(facing) * pow_8(facing) * (0.06 + 0.06 * gloss);
    float grazing = 1.0 - max(dot(n, to_eye), 0.0);
    float rim = pow_2(grazing) * grazing;

    // The city's lights below, seen in the paint: a grid of lamps in the directions under the
    // horizon, sliding along z as the machine flies.
    vec3 r = reflect(-to_eye, n);
    vec3 mirrored = vec3(0.0);
    if (r.y < -0.05) {
        vec2 q = r.xz / (-r.y) * 6.0 + vec2(0.0, posx);
        vec2 cell = floor(q);
        vec2 f = fract(q) - 0.5;
        float lamp = step(hash(cell), 0.3) * smoothstep(0.3, 0.05, length(f));
        mirrored = lamp * mix(vec3(1.0, 0.75, 0.45), vec3(0.7, 0.85, 1.0), hash(cell + 3.1)) * 0.09 * gloss;
    }

    vec3 paint = gl_Color.rgb;
    vec3 col = paint * (0.05 + 0.38 * diffuse + 0.12 * above) + spec + mirrored;
    vec3 glow = 0.2 * spec + 0.12 * rim * vec3(0.5, 0.65, 0.9) + 0.5 * mirrored;
    col += 0.1 * rim * vec3(0.5, 0.65, 0.9);
    gl_FragData[0] = vec4(col, 1.0);
    gl_FragData[1] = vec4(glow, 1.0);
}
