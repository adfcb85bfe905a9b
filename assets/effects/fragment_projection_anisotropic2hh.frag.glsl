// Fragment half of the tile effect (with vertex_projection_anisotropic.cpp): the current video
// frame (decal, grey) thrown onto the tiles by the projector light through ModelViewLightProj,
// over plain lit tiles that mirror the background picture (light).
//
// multip is the strength of the projected picture (0.1 at rest, pulses of about 1, 3 and more
// at the end); planecut is the number of soft bands across the projector's picture that drift
// with ttime and brighten it in stripes. The bright parts of the picture and the band crests go
// to the second output, which the compositor turns into glow.
#version 120
#include "lit_surface.glsl"
#include "powers.glsl"

uniform sampler2D decal;
uniform sampler2D light;
uniform float planecut;
uniform float ttime;
uniform float multip;

void main()
{
    vec3 n, to_eye, to_light;
    facing_surface(n, to_eye, to_light);

    float diffuse = max(dot(n, to_light), 0.0);
    vec3 r = reflect(-to_eye, n);
    vec3 mirror = texture2D(light, vec2(0.5 + 0.5 * r.x, 0.5 + 0.45 * r.z)).rgb;
    vec3 h = normalize(to_light + to_eye);
    float facing = max(dot(n, h), 0.0);
    float spec = pow_32(facing) * pow_16(facing) * pow_8(facing) * pow_4(facing);

    float video = 0.0;
    float bands = 0.0;
    vec4 lp = gl_TexCoord[2];
    if (lp.w > 0.0) {
        vec2 luv = lp.xy / lp.w;
        vec2 edge = smoothstep(vec2(0.0), vec2(0.04), luv) * smoothstep(vec2(0.0), vec2(0.04), 1.0 - luv);
        float inside = edge.x * edge.y;
        video = texture2D(decal, luv).r * inside * (0.35 + 0.65 * diffuse);
        float wave = 0.5 + 0.5 * sin(6.2831853 * (luv.y * planecut - 0.35 * ttime));
        bands = pow_8(wave) * pow_4(wave) * inside;
    }

    vec3 base = gl_Color.rgb;
    vec3 tile = base * (0.07 + 0.35 * diffuse) + 0.25 * mirror * base + 0.3 * spec;
    vec3 lit = video * multip * vec3(0.95, 0.97, 1.0) * (0.85 + 0.3 * bands);
    vec3 col = tile + lit;
    // Roll off instead of clipping when multip drives the picture hard.
    col = 1.0 - exp(-col * 1.3);
    gl_FragData[0] = vec4(col, 1.0);
    vec3 glow = max(lit - 0.35, 0.0) + 0.12 * bands * multip * vec3(0.7, 0.85, 1.0);
    gl_FragData[1] = vec4(glow, 1.0);
}
