#version 120
// The shards of the truck: each tetrahedron is sent in the truck's own coordinates (already
// posed by the scene), the truck's transform arrives as ModelViewObject, the camera's as
// ModelViewProj. Hands on the world position (TexCoord 0), the world normal (1), the viewer's
// position (2) and the truck-frame position (3); the shard's heat rides in its colour.
uniform mat4 ModelViewProj;
uniform mat4 ModelViewObject;
uniform vec3 CameraPos;

void main()
{
    vec4 world = ModelViewObject * gl_Vertex;
    gl_Position = ModelViewProj * world;
    vec3 n = mat3(ModelViewObject) * gl_Normal;
    gl_TexCoord[0] = world;
    gl_TexCoord[1] = vec4(n / max(length(n), 1e-6), 0.0);
    gl_TexCoord[2] = vec4(CameraPos, 1.0);
    gl_TexCoord[3] = vec4(gl_Vertex.xyz, 1.0);
    gl_FrontColor = gl_Color;
}
