// Geometry in object coordinates placed by ModelViewObject, projected by ModelViewProj for the
// camera and by ModelViewLightProj for the projector light. What projection_place gives the
// fragment program:
//   gl_TexCoord[0] texture coordinate 0      gl_TexCoord[4] CameraPos - world position
//   gl_TexCoord[1] world normal (unit)       gl_TexCoord[5] LightPos - world position
//   gl_TexCoord[2] light-space position      gl_TexCoord[6] world position (w = 1)
//   gl_Color       the colour set with glColor
uniform mat4 ModelViewProj;
uniform mat4 ModelViewLightProj;
uniform mat4 ModelViewObject;
uniform vec3 CameraPos;
uniform vec3 LightPos;

// Places gl_Vertex in the world and hands on the coordinates above, with n the vertex's unit
// normal in the world. Returns the world position.
vec4 projection_place(vec3 n)
{
    vec4 world = ModelViewObject * gl_Vertex;
    gl_Position = ModelViewProj * world;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_TexCoord[1] = vec4(n, 0.0);
    gl_TexCoord[2] = ModelViewLightProj * world;
    gl_TexCoord[4] = vec4(CameraPos - world.xyz, 0.0);
    gl_TexCoord[5] = vec4(LightPos - world.xyz, 0.0);
    gl_TexCoord[6] = world;
    gl_FrontColor = gl_Color;
    return world;
}
