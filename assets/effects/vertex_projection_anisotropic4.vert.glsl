// Vertex half of the architecture effect (walls, shards, rooms). Geometry arrives in object
// coordinates; ModelViewObject places it in the world, ModelViewProj projects it for the camera
// and ModelViewLightProj for the projector light. The fragment half needs the world position
// for its scan band and its distance haze, so it is passed along in gl_TexCoord[6].
#version 120

#include "projection_vertex.glsl"
