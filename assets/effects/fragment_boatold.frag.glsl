// Fragment half of the old boat effect (vertex half: vertex_boat.cpp): weathered hull paint in
// the colour set with glColor, lit by the light rig from LightPos (TexCoord 5) and the moon,
// with a soft rim light that goes to the glow output.
#version 120
#include "lit_surface.glsl"
#include "powers.glsl"

void main()
{
    vec3 n, to_eye, to_light;
    facing_surface(n, to_eye, to_light);
    float diffuse = max(dot(n, to_light), 0.0);
    float fill = 0.5 + 0.5 * n.y;
    float grazing = 1.0 - max(dot(n, to_eye), 0.0);
    float rim = pow_2(grazing) * grazing;
    vec3 col = gl_Color.rgb * vec3(0.9, 0.85, 0.75) * (0.1 + 0.6 * diffuse + 0.3 * fill);
    vec3 glow = 0.3 * rim * vec3(0.6, 0.8, 1.0);
    gl_FragData[0] = vec4(col + 0.3 * glow, 1.0);
    gl_FragData[1] = vec4(glow, 1.0);
}
