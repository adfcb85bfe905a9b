#version 120
// The motor scene's road, cut open ahead of the rider.
#include "cut_vertex.glsl"
