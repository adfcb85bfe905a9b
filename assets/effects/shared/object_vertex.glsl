// Solid surfaces drawn in their own coordinates, with nothing to add to the common coordinates
// of object_place.glsl: the world position (TexCoord 0), the world normal (1), the viewer's
// position (2) and the object-space position (3).
#include "object_place.glsl"

void main()
{
    object_place(gl_Vertex);
}
