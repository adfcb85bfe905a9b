#version 120
// The temples: moonlit marble in the colour set with glColor, darker in the shade beneath
// cornices and floors, with a cool rim light that goes to the glow output. doit dissolves
// them: 0 shows the whole temple, 1 nothing (a grain of object-space noise decides which
// fragments go first).
uniform float doit;

void main()
{
    vec3 p = gl_TexCoord[0].xyz;
    vec3 o = gl_TexCoord[3].xyz;
    float grain = fract(sin(dot(floor(o * 4.0), vec3(12.9898, 78.233, 37.719))) * 43758.5453);
    if (grain < clamp(doit, 0.0, 1.0)) discard;

    vec3 n = normalize(gl_TexCoord[1].xyz + vec3(0.0, 1e-4, 0.0));
    vec3 to_eye = normalize(gl_TexCoord[2].xyz - p);
    if (dot(n, to_eye) < 0.0) n = -n;
    vec3 moon = normalize(vec3(0.35, 0.8, -0.5));
    float diffuse = max(dot(n, moon), 0.0);
    float sky = 0.5 + 0.5 * n.y;
    float rim = pow(1.0 - abs(dot(n, to_eye)), 3.0);

    vec3 col = gl_Color.rgb * (0.05 + 0.1 * sky + 0.55 * diffuse) * (0.9 + 0.1 * grain);
    vec3 glow = rim * vec3(0.5, 0.7, 1.0) * 0.35;
    col += glow * 0.5;
    float fog = exp(-max(length(gl_TexCoord[2].xyz - p) - 60.0, 0.0) / 260.0);
    gl_FragData[0] = vec4(col * fog, 1.0);
    gl_FragData[1] = vec4(glow * fog, 1.0);
}
