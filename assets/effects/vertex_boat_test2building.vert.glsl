#version 120
// Solid surfaces drawn in their own coordinates: the object's transform arrives as
// ModelViewObject (the scene builds it on the texture matrix), the camera's as ModelViewProj.
// Hands the fragment program the world position (TexCoord 0), the world normal (1), the
// viewer's position (2) and the object-space position (3).
#include "object_vertex.glsl"
