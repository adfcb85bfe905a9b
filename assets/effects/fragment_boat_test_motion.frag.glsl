#version 120
#include "layout.glsl"
#include "fog.glsl"
#include "object_surface.glsl"
// Shading for the smeared surfaces: moonlit colour fading out with "alpha2" (1 = solid), the
// fade also written to the glow output so the streak blooms.
uniform float alpha2;

void main()
{
    vec3 p = gl_TexCoord[0].xyz;
    vec3 n = drawn_side_normal();
    vec3 moon = moon_direction;
    float light = 0.15 + 0.6 * max(dot(n, moon), 0.0);
    float fog = fog_factor(length(gl_TexCoord[2].xyz - p), 60.0, 260.0);
    vec3 col = gl_Color.rgb * light * fog * clamp(alpha2, 0.0, 1.0);
    gl_FragData[0] = vec4(col, 1.0);
    gl_FragData[1] = vec4(col * 0.5, 1.0);
}
