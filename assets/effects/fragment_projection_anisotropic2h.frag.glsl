// Fragment half of the box-model effect of the city and the closing scene (with
// vertex_projection_anisotropic.cpp). Those scenes draw the box model only with a draw fraction
// of 0, to load the camera and light matrices into their effects, so this half never colours a
// pixel; it is a plain one all the same: the background picture (light) mirrored on lit faces,
// crossed by planecut soft bands of the projector's picture (decal).
#version 120
#include "lit_surface.glsl"
#include "powers.glsl"

uniform sampler2D decal;
uniform sampler2D light;
uniform float planecut;

void main()
{
    vec3 n, to_eye, to_light;
    facing_surface(n, to_eye, to_light);
    float diffuse = max(dot(n, to_light), 0.0);
    vec3 r = reflect(-to_eye, n);
    vec3 mirror = texture2D(light, vec2(0.5 + 0.5 * r.x, 0.5 + 0.45 * r.z)).rgb;
    float bands = 0.0;
    vec4 lp = gl_TexCoord[2];
    if (lp.w > 0.0) {
        vec2 luv = lp.xy / lp.w;
        float wave = 0.5 + 0.5 * sin(6.2831853 * luv.y * planecut);
        bands = pow_8(wave) * pow_4(wave) * texture2D(decal, luv).r;
    }
    vec3 col = gl_Color.rgb * (0.08 + 0.4 * diffuse) + 0.25 * mirror * gl_Color.rgb + 0.3 * bands;
    gl_FragData[0] = vec4(col, 1.0);
    gl_FragData[1] = vec4(vec3(0.3 * bands), 1.0);
}
