#version 120
// The road once it becomes a causeway, the bridge and the fan of tracks at the crossing (lit
// per vertex by v_roadcut2): dark moonlit tops in the colour set with glColor with a glossy
// sheen (the rails shine), walls banded with faint glowing courses every 3 units of height,
// glowing centre dashes (their normals point down). A pool of light lies on the tops at world
// x = alphaplane2, a trail glows behind the point of Reduction (TexCoord 4, x < 0), and alpha2
// adds a uniform glow.
uniform float alpha2;
uniform float alphaplane2;

void main()
{
    vec3 p = gl_TexCoord[0].xyz;
    float ny = gl_TexCoord[1].y;
    vec4 light = gl_TexCoord[5];
    vec3 base = gl_Color.rgb;

    vec3 col;
    vec3 glow = vec3(0.0);
    if (ny < -0.5) {
        glow = vec3(0.56, 0.6, 0.63);
        col = vec3(0.5);
    } else if (ny > 0.5) {
        col = base * (0.06 + 0.2 * light.x) + 0.35 * light.y * vec3(0.8, 0.9, 1.0);
        glow += 0.25 * light.y * vec3(0.6, 0.8, 1.0);
        float pool = (p.x - alphaplane2) / 7.0;
        col += vec3(0.3, 0.255, 0.18) * exp(-pool * pool);
        float cut = gl_TexCoord[4].x;
        if (cut < 0.0) glow += vec3(0.7, 0.245, 0.056) * exp(cut / 45.0) * (1.0 - smoothstep(0.1, 0.45, abs(p.z)));
    } else {
        // Walls: a thin glowing course every 3 units of height.
        col = base * (0.03 + 0.12 * light.x);
        float course = 1.0 - smoothstep(0.04, 0.12, abs(fract(p.y / 3.0) - 0.5));
        glow += vec3(0.06, 0.12, 0.18) * course;
    }
    glow += base * clamp(alpha2, 0.0, 1.0) * 0.3;
    col += glow * 0.5;
    gl_FragData[0] = vec4(col * light.z, 1.0);
    gl_FragData[1] = vec4(glow * light.z, 1.0);
}
