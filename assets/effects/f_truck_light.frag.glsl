#version 120
#include "object_surface.glsl"
// The truck's lamps while they are lit: lenses that face forward burn warm white, those that
// face back red, the rest amber markers; all of it goes to the glow output. A lamp flashes
// while the truck's band of light (from the plane x = alphaplane2 forward to the point of
// Reduction, TexCoord 4) passes over it. alpha2 brightens every lamp.
uniform float alpha2;
uniform float alphaplane2;

void main()
{
    vec3 p = gl_TexCoord[0].xyz;
    vec3 n = drawn_side_normal();

    vec3 lamp = vec3(1.0, 0.55, 0.12);
    lamp = mix(lamp, vec3(1.0, 0.95, 0.85), step(0.7, n.x));
    lamp = mix(lamp, vec3(1.0, 0.08, 0.04), step(n.x, -0.7));
    float flash = 1.0 + 2.0 * step(alphaplane2, p.x) * pow(clamp(-gl_TexCoord[4].x / 3.4, 0.0, 1.0), 2.0);
    float strength = (1.0 + clamp(alpha2, 0.0, 1.0)) * flash;

    vec3 col = lamp * 0.9 * strength;
    vec3 glow = lamp * 1.4 * strength;
    gl_FragData[0] = vec4(col, 1.0);
    gl_FragData[1] = vec4(glow, 1.0);
}
