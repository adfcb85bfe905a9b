// Fragment half of the game's model effect (the box model's own pair, with vertex_boatg.cpp):
// the model lit from the projector light, its material map (decal) mottling the colour, the
// projector's picture (light) thrown onto the faces that see it. The game draws the model only
// to load the camera and light into its other effects, so this pair mostly stays unseen.
#version 120
#include "lit_surface.glsl"

uniform sampler2D decal;
uniform sampler2D light;

void main()
{
    vec3 n, to_eye, to_light;
    facing_surface(n, to_eye, to_light);
    float diffuse = max(dot(n, to_light), 0.0);

    vec3 projected = projector_picture(light, gl_TexCoord[2]) * diffuse;
    vec3 base = gl_Color.rgb * (0.7 + 0.3 * texture2D(decal, gl_TexCoord[0].xy).rgb);
    vec3 col = base * (0.1 + 0.7 * diffuse) + 0.3 * projected * base;
    gl_FragData[0] = vec4(col, 1.0);
    gl_FragData[1] = vec4(0.0, 0.0, 0.0, 1.0);
}
