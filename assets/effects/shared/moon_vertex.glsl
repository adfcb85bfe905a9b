// Flat faces under the far moon, lit per vertex (the faces are flat and the moon is far away,
// so the light hardly changes across a face): the viewer's direction, the moon's highlight and
// the distance haze, on top of the common coordinates of object_place.glsl.
#include "layout.glsl"
#include "fog.glsl"
#include "object_place.glsl"

// The way from `world` to the viewer, unit length; its length goes to `distance`.
vec3 toward_viewer(vec4 world, out float distance)
{
    vec3 to_eye = CameraPos - world.xyz;
    distance = length(to_eye);
    return to_eye / max(distance, 1e-6);
}

// The moon's highlight on a face with unit normal n seen along to_eye: (n . h)^8, where h lies
// halfway between the moon and the viewer.
float moon_highlight(vec3 n, vec3 to_eye)
{
    float highlight = max(dot(n, normalize(moon_direction + to_eye)), 0.0);
    highlight *= highlight;
    highlight *= highlight;
    highlight *= highlight;
    return highlight;
}

// The haze of the moonlit scenes: clear up to 60 units from the viewer.
float moon_fog(float distance)
{
    return fog_factor(distance, 60.0, 260.0);
}
