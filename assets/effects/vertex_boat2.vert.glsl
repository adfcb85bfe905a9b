// Vertex half of the city effects: fragment_city.cpp (towers, water and the block's shards) and
// fragment_city2.cpp (the tablets). Geometry in object coordinates is placed by ModelViewObject
// and projected by ModelViewProj for the camera and ModelViewLightProj for the light. What the
// fragment halves receive:
//   gl_TexCoord[0] texture coordinate 0: a shard's rest position with w = 1, or w = 0
//   gl_TexCoord[1] world normal (unit)       gl_TexCoord[5] LightPos - world position
//   gl_TexCoord[2] light-space position      gl_TexCoord[6] world position (w = 1)
//   gl_TexCoord[3] object position           gl_TexCoord[7] object normal
//   gl_TexCoord[4] CameraPos - world position
//   gl_Color       the colour set with glColor
#version 120

#include "projection_place.glsl"

void main()
{
    projection_place(normalize(mat3(ModelViewObject) * gl_Normal + vec3(0.0, 1e-6, 0.0)));
    gl_TexCoord[3] = vec4(gl_Vertex.xyz, 1.0);
    gl_TexCoord[7] = vec4(gl_Normal, 0.0);
}
