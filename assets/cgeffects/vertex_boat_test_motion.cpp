#version 120
// Surfaces smeared along their motion: the object is stretched backwards along x by "stretch"
// (0 = still) before its transform, giving a streak for fast objects.
uniform mat4 ModelViewProj;
uniform mat4 ModelViewObject;
uniform vec3 CameraPos;
uniform float stretch;

void main()
{
    vec4 v = gl_Vertex;
    v.x -= stretch * max(-v.x, 0.0);
    vec4 world = ModelViewObject * v;
    gl_Position = ModelViewProj * world;
    vec3 n = mat3(ModelViewObject) * gl_Normal;
    gl_TexCoord[0] = world;
    gl_TexCoord[1] = vec4(n / max(length(n), 1e-6), 0.0);
    gl_TexCoord[2] = vec4(CameraPos, 1.0);
    gl_FrontColor = gl_Color;
}
