// Vertex half of the game's effects: geometry in object coordinates placed by ModelViewObject,
// projected by ModelViewProj for the camera and by ModelViewLightProj for the projector light.
// What the fragment halves receive:
//   gl_TexCoord[0] texture coordinate 0      gl_TexCoord[4] CameraPos - world position
//   gl_TexCoord[1] world normal (unit)       gl_TexCoord[5] LightPos - world position
//   gl_TexCoord[2] light-space position      gl_TexCoord[6] world position (w = 1)
//   gl_TexCoord[3] xyz: object position, before ModelViewObject (the game cuts objects away
//                  along a plane of their own frame); w: the rim term, 1 - normal . to the eye
//   gl_TexCoord[7] the lighting of flat faces, worked out per vertex for the track's many faces:
//                  x = normal . to the light, y = normal . to the track's axis (x-y plane),
//                  z = the specular term, w = haze (1 near, 0 from 600 units away)
//   gl_Color       the colour set with glColor
#version 120

#include "projection_place.glsl"

void main()
{
    vec3 n = normalize(mat3(ModelViewObject) * gl_Normal);
    vec4 world = projection_place(n);
    vec3 to_eye = CameraPos - world.xyz;
    float distance = length(to_eye);
    to_eye /= max(distance, 1e-4);
    vec3 to_light = normalize(LightPos - world.xyz);
    vec2 axis = -normalize(world.xy + vec2(0.0, 1e-4));
    vec3 h = normalize(to_light + to_eye);
    gl_TexCoord[3] = vec4(gl_Vertex.xyz, 1.0 - abs(dot(n, to_eye)));
    gl_TexCoord[7] = vec4(dot(n, to_light), dot(n.xy, axis), pow(max(dot(n, h), 0.0), 30.0),
                          clamp(1.0 - (distance - 250.0) / 350.0, 0.0, 1.0));
}
