// Solid surfaces drawn in their own coordinates: the object's transform arrives as
// ModelViewObject (the scene builds it on the texture matrix), the camera's as ModelViewProj.
// What object_hand_on gives the fragment program: the world position (TexCoord 0), the world
// normal (1), the viewer's position (2), the object-space position (3) and the colour.
uniform mat4 ModelViewProj;
uniform mat4 ModelViewObject;
uniform mat4 ModelViewLightProj;
uniform vec3 CameraPos;
uniform vec3 LightPos;

// The vertex's normal in the world, unit length.
vec3 world_normal()
{
    vec3 n = mat3(ModelViewObject) * gl_Normal;
    return n / max(length(n), 1e-6);
}

// Projects `world` (ModelViewObject times `vertex`, the vertex in the object's own frame) and
// hands on the common coordinates with the world normal n.
void object_hand_on(vec4 vertex, vec4 world, vec3 n)
{
    gl_Position = ModelViewProj * world;
    gl_TexCoord[0] = world;
    gl_TexCoord[1] = vec4(n, 0.0);
    gl_TexCoord[2] = vec4(CameraPos, 1.0);
    gl_TexCoord[3] = vec4(vertex.xyz, 1.0);
    gl_FrontColor = gl_Color;
}

// Places `vertex` (gl_Vertex, or the vertex moved in the object's frame) in the world, hands on
// the common coordinates and returns the world position.
vec4 object_place(vec4 vertex)
{
    vec4 world = ModelViewObject * vertex;
    object_hand_on(vertex, world, world_normal());
    return world;
}
