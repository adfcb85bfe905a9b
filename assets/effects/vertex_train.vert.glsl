#version 120
// Vertex half of the rail scene's wagons and tender: the object's transform arrives as
// ModelViewObject, the camera's as ModelViewProj. Hands the fragment program the world position
// (TexCoord 0), the world normal (1), the viewer's position (2) and the object-space position
// (3), where the wagon's height is y.
#include "object_vertex.glsl"
