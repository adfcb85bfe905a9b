#version 120
// The truck and the crossing sign: moonlit paint in the colour set with glColor, a glossy
// highlight and a cool rim light that goes to the glow output. A band of cold light stands in
// the world from the plane x = alphaplane2 forward to the point of Reduction (TexCoord 4),
// brightest at the plane; it sweeps back over the truck as the truck's lamps come on. alpha2
// adds a uniform glow; doit chars the paint (0 = clean, 1 = burnt black).
uniform float alpha2;
uniform float alphaplane2;
uniform float doit;

void main()
{
    vec3 p = gl_TexCoord[0].xyz;
    vec3 n = normalize(gl_TexCoord[1].xyz + vec3(0.0, 1e-4, 0.0));
    if (!gl_FrontFacing) n = -n;
    vec3 to_eye = normalize(gl_TexCoord[2].xyz - p);
    vec3 moon = normalize(vec3(0.35, 0.8, -0.5));

    float diffuse = max(dot(n, moon), 0.0);
    float sky = 0.5 + 0.5 * n.y;
    float spec = pow(max(dot(n, normalize(moon + to_eye)), 0.0), 30.0);
    float rim = pow(1.0 - abs(dot(n, to_eye)), 2.5);

    vec3 paint = mix(gl_Color.rgb * vec3(0.9, 1.0, 1.15), vec3(0.02), clamp(doit, 0.0, 1.0));
    vec3 col = paint * (0.12 + 0.25 * sky + 0.9 * diffuse) + 0.45 * spec * vec3(0.9, 0.95, 1.0);
    vec3 glow = rim * vec3(0.3, 0.5, 0.8) * 0.45 + 0.25 * spec;

    // The band: bright at the plane, gone at Reduction and behind the plane.
    float band = step(alphaplane2, p.x) * pow(clamp(-gl_TexCoord[4].x / 3.4, 0.0, 1.0), 3.0);
    glow += band * vec3(0.5, 0.8, 1.0) * 1.2;
    glow += paint * clamp(alpha2, 0.0, 1.0);

    col += glow * 0.4;
    float fog = exp(-max(length(gl_TexCoord[2].xyz - p) - 60.0, 0.0) / 260.0);
    gl_FragData[0] = vec4(col * fog, 1.0);
    gl_FragData[1] = vec4(glow * fog, 1.0);
}
