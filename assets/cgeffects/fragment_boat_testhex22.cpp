#version 120
// The honeycomb cells that tumble over the road: pale moonlit rings in the colour set with
// glColor, their faces lit warm from inside, their edges sending a soft light to the glow
// output. doit dims them (0 = full, 1 = half).
uniform float doit;

void main()
{
    vec3 p = gl_TexCoord[0].xyz;
    vec3 n = normalize(gl_TexCoord[1].xyz + vec3(0.0, 1e-4, 0.0));
    vec3 to_eye = normalize(gl_TexCoord[2].xyz - p);
    if (dot(n, to_eye) < 0.0) n = -n;
    vec3 moon = normalize(vec3(0.35, 0.8, -0.5));
    float diffuse = max(dot(n, moon), 0.0);
    float rim = pow(1.0 - abs(dot(n, to_eye)), 2.0);
    float strength = 1.0 - 0.5 * clamp(doit, 0.0, 1.0);

    vec3 col = gl_Color.rgb * (0.15 + 0.7 * diffuse) * strength;
    vec3 glow = (vec3(1.0, 0.75, 0.4) * 0.35 + rim * vec3(0.4, 0.7, 1.0) * 0.6) * strength;
    col += glow * 0.5;
    float fog = exp(-max(length(gl_TexCoord[2].xyz - p) - 60.0, 0.0) / 260.0);
    gl_FragData[0] = vec4(col * fog, 1.0);
    gl_FragData[1] = vec4(glow * fog, 1.0);
}
