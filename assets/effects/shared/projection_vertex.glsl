// Vertex half of the projector-lit effects (several fragment programs pair with it), with
// nothing to add to the coordinates of projection_place.glsl.
#include "projection_place.glsl"

void main()
{
    projection_place(normalize(mat3(ModelViewObject) * gl_Normal));
}
