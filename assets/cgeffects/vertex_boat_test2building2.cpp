#version 120
// Solid objects that stand in rows (the honeycomb's columns, the tumbling cells, the temples),
// drawn in their own coordinates: the object's transform arrives as ModelViewObject (the scene
// builds it on the texture matrix), the camera's as ModelViewProj. Hands the fragment program
// the world position (TexCoord 0), the world normal (1), the viewer's position (2), the
// object-space position (3), the object's origin in the world (4), which tells one object of a
// row from the next, and the object-space normal (5).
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
    gl_TexCoord[4] = ModelViewObject * vec4(0.0, 0.0, 0.0, 1.0);
    gl_TexCoord[5] = vec4(gl_Normal, 0.0);
    gl_FrontColor = gl_Color;
}
