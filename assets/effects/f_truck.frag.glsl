#version 120
// The truck and the crossing sign (lit per vertex by v_truck): moonlit paint in the colour set
// with glColor, a glossy highlight and a cool rim light that goes to the glow output. A band of
// cold light stands in the world from the plane x = alphaplane2 forward to the point of
// Reduction (TexCoord 4), brightest at the plane; it sweeps back over the truck as the truck's
// lamps come on. alpha2 adds a uniform glow; doit chars the paint (0 = clean, 1 = burnt black).
uniform float alpha2;
uniform float alphaplane2;
uniform float doit;

void main()
{
    vec4 light = gl_TexCoord[5];
    float sky = 0.5 + 0.5 * gl_TexCoord[1].y;
    vec3 paint = mix(gl_Color.rgb * vec3(0.9, 1.0, 1.15), vec3(0.02), clamp(doit, 0.0, 1.0));
    vec3 col = paint * (0.12 + 0.25 * sky + 0.9 * light.x) + 0.45 * light.y * vec3(0.9, 0.95, 1.0);
    vec3 glow = light.z * vec3(0.3, 0.5, 0.8) * 0.45 + 0.25 * light.y;

    // The band: bright at the plane, gone at Reduction and behind the plane.
    float band = step(alphaplane2, gl_TexCoord[0].x) * clamp(-gl_TexCoord[4].x / 3.4, 0.0, 1.0);
    glow += band * band * band * vec3(0.6, 0.96, 1.2);
    glow += paint * clamp(alpha2, 0.0, 1.0);

    col += glow * 0.4;
    gl_FragData[0] = vec4(col * light.w, 1.0);
    gl_FragData[1] = vec4(glow * light.w, 1.0);
}
