// Vertex half of the vehicle effects (several fragment programs pair with it): geometry in object
// coordinates placed by ModelViewObject, projected by ModelViewProj for the camera and by
// ModelViewLightProj for the projector light. What the fragment halves receive:
//   gl_TexCoord[0] texture coordinate 0      gl_TexCoord[4] CameraPos - world position
//   gl_TexCoord[1] world normal (unit)       gl_TexCoord[5] LightPos - world position
//   gl_TexCoord[2] light-space position      gl_TexCoord[6] world position (w = 1)
//   gl_Color       the colour set with glColor
#version 120

#include "projection_vertex.glsl"
