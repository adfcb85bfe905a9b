#version 120
// The shards of the truck: each tetrahedron is sent in the truck's own coordinates (already
// posed by the scene), the truck's transform arrives as ModelViewObject, the camera's as
// ModelViewProj; the shard's heat rides in its colour. The truck-frame position is TexCoord 3.
#include "object_vertex.glsl"
