#version 120
// Vertex half of the rail scene's ribbons, hands, head and running gear and of the boat scene's
// bridge: the object's transform arrives as ModelViewObject (the scene builds it on the texture
// matrix), the camera's as ModelViewProj. Hands the fragment program the world position
// (TexCoord 0), the world normal (1), the viewer's position (2), the object-space position (3),
// the colour set with glColor as it was given (4: gl_Color reaches a fragment program clamped to
// 0..1, and the running gear is coloured brighter than that) and the way to the light (5).
#include "object_place.glsl"

void main()
{
    vec4 world = object_place(gl_Vertex);
    gl_TexCoord[4] = gl_Color;
    gl_TexCoord[5] = vec4(LightPos - world.xyz, 0.0);
}
