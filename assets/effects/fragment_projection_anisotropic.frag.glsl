// Fragment half of the box-model effect: the material's colour map (texture2) lit through its
// normal map (texture) with a stretched, anisotropic highlight, the light's projected picture
// (light) where the fragment faces the light, and the base picture (decal) as a faint ambient
// layer. The second output carries the highlights for the compositor's glow.
#version 120
#include "lit_surface.glsl"
#include "powers.glsl"

uniform sampler2D decal;
uniform sampler2D light;
uniform sampler2D texture;
uniform sampler2D texture2;

void main()
{
    vec2 uv = gl_TexCoord[0].xy;
    vec3 n = normalize(gl_TexCoord[1].xyz);
    vec3 t = gl_TexCoord[3].xyz;
    t = length(t) > 1e-5 ? normalize(t - n * dot(n, t)) : vec3(1.0, 0.0, 0.0);
    vec3 b = cross(n, t);
    vec3 bump = texture2D(texture, uv).xyz * 2.0 - 1.0;
    vec3 nb = normalize(t * bump.x + b * bump.y + n * max(bump.z, 0.2));

    vec3 to_eye = normalize(gl_TexCoord[4].xyz);
    vec3 to_light = normalize(gl_TexCoord[5].xyz);
    float diffuse = max(dot(nb, to_light), 0.0);
    // Highlight stretched along the tangent: brushed metal rather than a round spot.
    vec3 h = normalize(to_light + to_eye);
    float th = dot(t, h);
    float across = max(1.0 - th * th, 0.0);  // the highlight is sqrt(across)^48
    float spec = pow_16(across) * pow_8(across) * diffuse;

    vec3 projected = projector_picture(light, gl_TexCoord[2]) * diffuse;

    vec3 base = texture2D(texture2, uv).rgb;
    vec3 ambient = texture2D(decal, uv).rgb * 0.15 + 0.12;
    vec3 col = base * (ambient + 0.85 * diffuse + 0.6 * projected) + vec3(0.7) * spec;
    gl_FragData[0] = vec4(col * gl_Color.rgb, 1.0);
    gl_FragData[1] = vec4(vec3(0.7) * spec + 0.3 * projected * base, 1.0);
}
