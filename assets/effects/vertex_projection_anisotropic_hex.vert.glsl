// Vertex half of the hexagon field's effect (loaded with the box model). Each tile arrives in its
// own coordinates, its top face around the origin; Reduction.x shrinks it about that origin
// (0 = as built, 1 = gone, negative = grown), then ModelViewObject places it in the world and
// ModelViewProj projects it. What the fragment half receives, packed into three coordinates:
//   gl_TexCoord[1] xyz: world normal (unit); w: the height of the tile's origin (how far the
//                  tile stands raised)
//   gl_TexCoord[4] xyz: CameraPos - world position; w: world x
//   gl_TexCoord[5] xyz: LightPos - world position; w: world z
//   gl_Color       the colour set with glColor
#version 120

uniform mat4 ModelViewProj;
uniform mat4 ModelViewObject;
uniform vec3 CameraPos;
uniform vec3 LightPos;
uniform vec3 Reduction;

void main()
{
    vec4 world = ModelViewObject * vec4(gl_Vertex.xyz * (1.0 - Reduction.x), 1.0);
    gl_Position = ModelViewProj * world;
    vec3 n = normalize(mat3(ModelViewObject) * gl_Normal + vec3(0.0, 1e-6, 0.0));
    gl_TexCoord[1] = vec4(n, ModelViewObject[3].y);
    gl_TexCoord[4] = vec4(CameraPos - world.xyz, world.x);
    gl_TexCoord[5] = vec4(LightPos - world.xyz, world.z);
    gl_FrontColor = gl_Color;
}
