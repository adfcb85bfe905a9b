// Vertex half of the hexagon field's effect (loaded with the box model). Each tile arrives in its
// own coordinates, its top face around the origin; Reduction.x shrinks it about that origin
// (0 = as built, 1 = gone, negative = grown), then ModelViewObject places it in the world and
// ModelViewProj projects it. What the fragment half receives:
//   gl_TexCoord[0] tile coordinates          gl_TexCoord[4] CameraPos - world position
//   gl_TexCoord[1] world normal (unit)       gl_TexCoord[5] LightPos - world position
//   gl_TexCoord[2] light-space position      gl_TexCoord[6] world position (w = 1)
//   gl_TexCoord[3] the tile's origin in the world (how far the tile stands raised)
//   gl_Color       the colour set with glColor
#version 120

uniform mat4 ModelViewProj;
uniform mat4 ModelViewLightProj;
uniform mat4 ModelViewObject;
uniform vec3 CameraPos;
uniform vec3 LightPos;
uniform vec3 Reduction;

void main()
{
    vec4 local = vec4(gl_Vertex.xyz * (1.0 - Reduction.x), 1.0);
    vec4 world = ModelViewObject * local;
    gl_Position = ModelViewProj * world;
    gl_TexCoord[0] = vec4(gl_Vertex.xyz, 1.0);
    gl_TexCoord[1] = vec4(normalize(mat3(ModelViewObject) * gl_Normal + vec3(0.0, 1e-6, 0.0)), 0.0);
    gl_TexCoord[2] = ModelViewLightProj * world;
    gl_TexCoord[3] = ModelViewObject * vec4(0.0, 0.0, 0.0, 1.0);
    gl_TexCoord[4] = vec4(CameraPos - world.xyz, 0.0);
    gl_TexCoord[5] = vec4(LightPos - world.xyz, 0.0);
    gl_TexCoord[6] = world;
    gl_FrontColor = gl_Color;
}
