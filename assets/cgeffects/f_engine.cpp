#version 120
// The running gear: machined steel heated to glowing in the colour set with glColor (TexCoord 4,
// unclamped; the scene gives it a red far above 1), bright where the surface faces away from
// the viewer's line, with a sharp moon highlight on the turned faces.
void main()
{
    vec3 p = gl_TexCoord[0].xyz;
    vec3 n = normalize(gl_TexCoord[1].xyz + vec3(0.0, 1e-4, 0.0));
    if (!gl_FrontFacing) n = -n;
    vec3 to_eye = normalize(gl_TexCoord[2].xyz - p);
    vec3 heat = gl_TexCoord[4].rgb;
    vec3 moon = normalize(vec3(0.35, 0.8, -0.5));
    float diffuse = max(dot(n, moon), 0.0);
    float facing = abs(dot(n, to_eye));
    float spec = pow(max(dot(n, normalize(moon + to_eye)), 0.0), 40.0);
    float rim = pow(1.0 - facing, 2.0);

    vec3 steel = vec3(0.22, 0.24, 0.27) * (0.15 + 0.85 * diffuse) + 0.7 * spec;
    vec3 hot = heat * (0.06 + 0.3 * rim);
    vec3 col = steel + hot;
    vec3 glow = heat * 0.12 * (0.4 + rim) + 0.3 * spec;
    gl_FragData[0] = vec4(col, 1.0);
    gl_FragData[1] = vec4(glow, 1.0);
}
