// What the fragment halves of the projector-lit effects (projection_place.glsl) share.

// The unit normal, the unit way to the viewer and the unit way to the light (gl_TexCoord 1, 4
// and 5). The normal is turned towards the viewer: both sides of a face are lit alike.
void facing_surface(out vec3 n, out vec3 to_eye, out vec3 to_light)
{
    n = normalize(gl_TexCoord[1].xyz);
    to_eye = normalize(gl_TexCoord[4].xyz);
    to_light = normalize(gl_TexCoord[5].xyz);
    if (dot(n, to_eye) < 0.0) n = -n;
}

// The projector's picture (light) where the light-space position lp (gl_TexCoord 2) falls
// inside it; black outside it and behind the projector.
vec3 projector_picture(sampler2D light, vec4 lp)
{
    if (lp.w > 0.0) {
        vec2 luv = lp.xy / lp.w;
        if (all(greaterThan(luv, vec2(0.0))) && all(lessThan(luv, vec2(1.0))))
            return texture2D(light, luv).rgb;
    }
    return vec3(0.0);
}
