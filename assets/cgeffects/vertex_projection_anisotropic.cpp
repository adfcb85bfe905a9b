// Vertex half of the box-model effect. Geometry arrives in model coordinates; ModelViewObject
// (the mesh's animated transform) places it in the world, ModelViewProj projects it for the
// camera and ModelViewLightProj for the light, whose projection the fragment half samples.
#version 120

uniform mat4 ModelViewProj;
uniform mat4 ModelViewLightProj;
uniform mat4 ModelViewObject;
uniform vec3 CameraPos;
uniform vec3 LightPos;

void main()
{
    vec4 world = ModelViewObject * gl_Vertex;
    gl_Position = ModelViewProj * world;
    vec3 normal = normalize(mat3(ModelViewObject) * gl_Normal);
    vec3 tangent = mat3(ModelViewObject) * gl_MultiTexCoord1.xyz;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_TexCoord[1] = vec4(normal, 0.0);
    gl_TexCoord[2] = ModelViewLightProj * world;
    gl_TexCoord[3] = vec4(tangent, 0.0);
    gl_TexCoord[4] = vec4(CameraPos - world.xyz, 0.0);
    gl_TexCoord[5] = vec4(LightPos - world.xyz, 0.0);
    gl_FrontColor = gl_Color;
}
