// Vertex half of the architecture effect (walls, shards, rooms). Geometry arrives in object
// coordinates; ModelViewObject places it in the world, ModelViewProj projects it for the camera
// and ModelViewLightProj for the projector light. The fragment half needs the world position
// for its scan band and its distance haze, so it is passed along in gl_TexCoord[6].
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
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_TexCoord[1] = vec4(normalize(mat3(ModelViewObject) * gl_Normal), 0.0);
    gl_TexCoord[2] = ModelViewLightProj * world;
    gl_TexCoord[4] = vec4(CameraPos - world.xyz, 0.0);
    gl_TexCoord[5] = vec4(LightPos - world.xyz, 0.0);
    gl_TexCoord[6] = world;
    gl_FrontColor = gl_Color;
}
