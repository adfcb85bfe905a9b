// Vertex half of the box-model effect. Geometry arrives in model coordinates; ModelViewObject
// (the mesh's animated transform) places it in the world, ModelViewProj projects it for the
// camera and ModelViewLightProj for the light, whose projection the fragment half samples.
#version 120

#include "projection_place.glsl"

void main()
{
    projection_place(normalize(mat3(ModelViewObject) * gl_Normal));
    gl_TexCoord[3] = vec4(mat3(ModelViewObject) * gl_MultiTexCoord1.xyz, 0.0);
}
