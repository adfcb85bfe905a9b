// Solid surfaces drawn in their own coordinates: the object's transform arrives as
// ModelViewObject (the scene builds it on the texture matrix), the camera's as ModelViewProj.
// Hands the fragment program the world position (TexCoord 0), the world normal (1), the
// viewer's position (2) and the object-space position (3).
uniform mat4 ModelViewProj;
uniform mat4 ModelViewObject;
uniform mat4 ModelViewLightProj;
uniform vec3 CameraPos;
uniform vec3 LightPos;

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
