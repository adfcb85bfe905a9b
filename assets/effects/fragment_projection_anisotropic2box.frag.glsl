// Fragment half of the architecture effect: mottled concrete (the background picture, decal,
// sampled in world space) lit from the projector light with a vertically brushed highlight, a
// sky fill from above (z is up), the projector's picture (light) thrown onto the faces that see
// it, and haze with distance.
//
// ttime is how far the surfaces have woken: 0 leaves them almost black, from about 3 they are
// fully lit. A thin bright band rises up the surfaces as ttime grows (world height
// -90 + 14 ttime) and sinks again as it falls; the band goes to the second output, so the
// compositor makes it glow. bandhide dims the band (0 full, 1 gone), so that the scene can fade
// it out and in where ttime jumps.
#version 120
#include "lit_surface.glsl"
#include "fog.glsl"
#include "powers.glsl"

uniform sampler2D decal;
uniform sampler2D light;
uniform float ttime;
uniform float bandhide;

void main()
{
    // The rooms' inner faces are seen from both sides.
    vec3 n, to_eye, to_light;
    facing_surface(n, to_eye, to_light);
    vec3 world = gl_TexCoord[6].xyz;
    vec3 to_eye_full = gl_TexCoord[4].xyz;

    float diffuse = max(dot(n, to_light), 0.0);
    float fill = 0.55 + 0.45 * n.z;
    vec3 h = normalize(to_light + to_eye);
    float along = dot(vec3(0.0, 0.0, 1.0), h);
    float across = max(1.0 - along * along, 0.0);  // the highlight is sqrt(across)^40
    float spec = pow_16(across) * pow_4(across) * diffuse;

    vec3 projected = projector_picture(light, gl_TexCoord[2]) * diffuse;

    float alive = smoothstep(0.0, 3.0, ttime);
    // Weathering: the background picture laid over the surfaces in world space, as a faint
    // mottling of the concrete rather than a visible image.
    vec2 wuv = abs(n.z) > 0.7 ? world.xy : (abs(n.x) > 0.7 ? world.yz : world.xz);
    float grain = dot(texture2D(decal, wuv / 160.0 + 0.37).rgb, vec3(0.3, 0.5, 0.2));
    vec3 base = gl_Color.rgb * (0.72 + 0.45 * grain);
    vec3 col = base * (0.08 + alive * (0.42 * diffuse + 0.18 * fill)) +
               alive * (0.4 * projected * base + 0.25 * spec);

    float front = -90.0 + 14.0 * ttime;
    float band = exp(-pow((world.z - front) / 2.5, 2.0)) * step(0.02, ttime) * (1.0 - bandhide);
    vec3 glow = band * vec3(0.55, 0.8, 1.0);
    col += 0.5 * glow;

    float haze = fog_factor(length(to_eye_full), 260.0, 420.0);
    gl_FragData[0] = vec4(col * haze, 1.0);
    gl_FragData[1] = vec4((glow + 0.12 * spec * alive) * haze, 1.0);
}
