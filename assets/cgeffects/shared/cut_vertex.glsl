// Surfaces that a moving plane cuts open: as object_vertex.glsl, and the position relative to
// Reduction, the point the cut is measured from (TexCoord 4; x is the distance ahead of it
// along the road).
uniform mat4 ModelViewProj;
uniform mat4 ModelViewObject;
uniform mat4 ModelViewLightProj;
uniform vec3 CameraPos;
uniform vec3 LightPos;
uniform vec3 Reduction;

void main()
{
    vec4 world = ModelViewObject * gl_Vertex;
    gl_Position = ModelViewProj * world;
    vec3 n = mat3(ModelViewObject) * gl_Normal;
    gl_TexCoord[0] = world;
    gl_TexCoord[1] = vec4(n / max(length(n), 1e-6), 0.0);
    gl_TexCoord[2] = vec4(CameraPos, 1.0);
    gl_TexCoord[3] = vec4(gl_Vertex.xyz, 1.0);
    gl_TexCoord[4] = vec4(world.xyz - Reduction, 1.0);
    gl_FrontColor = gl_Color;
}
