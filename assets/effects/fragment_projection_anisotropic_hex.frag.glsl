// Fragment half of the hexagon field. Each tile has the colour set with glColor and is lit by
// the lamp that travels 20 above the viewer (LightPos): a pool of light of radius planecut
// around the point under the lamp, where the bevelled rims catch a sharp highlight. Tiles that
// stand raised (the rows that have not settled yet, the wake behind the boat) glow warm along
// their rims. The field fades out sideways where the squared distance from its middle line
// (world x squared) passes sides, and into the dark with distance. blue (1 at rest, up to 11)
// turns up a cold glow of the rims and the tiles' undersides, for the view from below the field;
// ttime moves a faint swell of light along the field. The glows also go to the second output.
#version 120
#include "fog.glsl"

uniform float planecut;
uniform float sides;
uniform float ttime;
uniform float blue;

void main()
{
    vec3 n = normalize(gl_TexCoord[1].xyz);
    float raised = clamp(0.5 * gl_TexCoord[1].w, 0.0, 1.0);
    vec3 to_eye = gl_TexCoord[4].xyz;
    vec3 to_light = gl_TexCoord[5].xyz;
    float world_x = gl_TexCoord[4].w, world_z = gl_TexCoord[5].w;
    float eye_distance = length(to_eye);
    vec3 ve = to_eye / eye_distance;
    vec3 vl = normalize(to_light);

    // The top face, the bevel round it and the underside, told apart by the face normal.
    float top = smoothstep(0.9, 0.99, n.y);
    float rim = smoothstep(0.2, 0.6, n.y) * (1.0 - top);
    float under = clamp(2.5 * (-n.y - 0.5), 0.0, 1.0);

    float reach = max(planecut, 1e-3);
    float pool = exp(-dot(to_light.xz, to_light.xz) / (reach * reach));
    float diffuse = max(dot(n, vl), 0.0);
    // A sharp highlight: the half-way cosine to the 32nd power.
    float spec = max(dot(n, normalize(vl + ve)), 0.0);
    spec *= spec;
    spec *= spec;
    spec *= spec;
    spec *= spec;
    spec *= spec;
    float swell = 0.5 + 0.5 * sin(0.25 * world_z - 1.7 * ttime);

    vec3 base = gl_Color.rgb;
    vec3 col = base * (0.03 + 0.04 * swell + 0.08 * max(n.y, 0.0) + (0.85 * diffuse + 0.5 * spec) * pool);
    vec3 warm = vec3(1.0, 0.55, 0.2) * rim * raised * (0.25 + 0.75 * pool);
    vec3 cold = vec3(0.15, 0.35, 0.9) * (0.05 * rim + 0.025 * under) * blue;
    vec3 glow = warm + cold + vec3(1.0, 0.85, 0.6) * spec * rim * pool;
    col += 0.5 * glow;

    float field = 1.0 - smoothstep(0.55 * sides, sides, world_x * world_x);
    float fog = fog_factor(eye_distance, 40.0, 70.0);
    float k = field * fog;
    gl_FragData[0] = vec4(col * k, 1.0);
    gl_FragData[1] = vec4(glow * k, 1.0);
}
