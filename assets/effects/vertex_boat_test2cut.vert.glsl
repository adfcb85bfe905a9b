#version 120
// The motor scene's room blocks across the road, cut open for the rider.
#include "cut_vertex.glsl"
