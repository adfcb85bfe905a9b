// Fragment half of the old boat effect (vertex half: vertex_boat.cpp): weathered hull paint in
// the colour set with glColor, lit by the light rig from LightPos (TexCoord 5) and the moon,
// with a soft rim light that goes to the glow output.
#version 120

void main()
{
    vec3 n = normalize(gl_TexCoord[1].xyz);
    vec3 to_eye = normalize(gl_TexCoord[4].xyz);
    vec3 to_light = normalize(gl_TexCoord[5].xyz);
    if (dot(n, to_eye) < 0.0) n = -n;
    float diffuse = max(dot(n, to_light), 0.0);
    float fill = 0.5 + 0.5 * n.y;
    float rim = pow(1.0 - max(dot(n, to_eye), 0.0), 3.0);
    vec3 col = gl_Color.rgb * vec3(0.9, 0.85, 0.75) * (0.1 + 0.6 * diffuse + 0.3 * fill);
    vec3 glow = 0.3 * rim * vec3(0.6, 0.8, 1.0);
    gl_FragData[0] = vec4(col + 0.3 * glow, 1.0);
    gl_FragData[1] = vec4(glow, 1.0);
}
