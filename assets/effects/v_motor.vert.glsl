#version 120
// The motorcycle and its rider: world position (TexCoord 0), world normal (1), viewer (2) and
// the bike's own coordinates (3), where +z points forward and the wheels stand on y = 0.
#include "object_vertex.glsl"
