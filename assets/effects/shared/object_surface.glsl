// What the fragment halves of object_place.glsl share.

// The unit normal (gl_TexCoord 1) of the side being drawn: a face seen from behind is lit as
// its other side. The small lift keeps a zero normal from normalising to nothing.
vec3 drawn_side_normal()
{
    vec3 n = normalize(gl_TexCoord[1].xyz + vec3(0.0, 1e-4, 0.0));
    return gl_FrontFacing ? n : -n;
}

// The unit way from the fragment (gl_TexCoord 0) to the viewer (gl_TexCoord 2).
vec3 way_to_viewer()
{
    vec3 to_eye = gl_TexCoord[2].xyz - gl_TexCoord[0].xyz;
    return to_eye * inversesqrt(dot(to_eye, to_eye));
}
