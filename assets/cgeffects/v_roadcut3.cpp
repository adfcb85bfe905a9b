// Vertex half of the track and machinery effects: geometry in its own coordinates placed by
// ModelViewObject and projected by ModelViewProj. What the fragment halves receive:
//   gl_TexCoord[0] world position (w = 1)    gl_TexCoord[3] the geometry's own coordinates
//   gl_TexCoord[1] world normal (unit)       gl_TexCoord[4] LightPos - world position
//   gl_TexCoord[2] the camera position       gl_Color       the colour set with glColor
#version 120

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
    gl_TexCoord[4] = vec4(LightPos - world.xyz, 0.0);
    gl_FrontColor = gl_Color;
}
