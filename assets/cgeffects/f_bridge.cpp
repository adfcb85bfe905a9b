#version 120
// The road once it becomes a causeway, the bridge and the fan of tracks at the crossing: dark
// moonlit tops in the colour set with glColor with a glossy sheen (the rails shine), walls
// banded with faint glowing courses every 3 units of height, glowing centre dashes (their
// normals point down). A pool of light lies on the tops at world x = alphaplane2, a trail
// glows behind the point of Reduction (TexCoord 4, x < 0), and alpha2 adds a uniform glow.
uniform float alpha2;
uniform float alphaplane2;

void main()
{
    vec3 p = gl_TexCoord[0].xyz;
    vec3 n = gl_TexCoord[1].xyz;
    vec3 cut = gl_TexCoord[4].xyz;
    vec3 to_eye = normalize(gl_TexCoord[2].xyz - p);
    vec3 moon = normalize(vec3(0.35, 0.8, -0.5));
    vec3 base = gl_Color.rgb;

    vec3 col;
    vec3 glow = vec3(0.0);
    if (n.y < -0.5) {
        glow = vec3(0.8, 0.85, 0.9) * 0.7;
        col = vec3(0.5);
    } else if (n.y > 0.5) {
        float diffuse = max(dot(n, moon), 0.0);
        float sheen = pow(max(dot(n, normalize(moon + to_eye)), 0.0), 40.0);
        col = base * (0.06 + 0.2 * diffuse) + 0.35 * sheen * vec3(0.8, 0.9, 1.0);
        glow += 0.25 * sheen * vec3(0.6, 0.8, 1.0);
        float pool = exp(-pow((p.x - alphaplane2) / 7.0, 2.0));
        col += vec3(1.0, 0.85, 0.6) * pool * 0.3;
        float trail = step(cut.x, 0.0) * exp(cut.x / 45.0) * (1.0 - smoothstep(0.1, 0.45, abs(p.z)));
        glow += vec3(1.0, 0.35, 0.08) * trail * 0.7;
    } else {
        // Walls: a thin glowing course every 3 units of height.
        float diffuse = max(dot(n, moon), 0.0);
        col = base * (0.03 + 0.12 * diffuse);
        float course = 1.0 - smoothstep(0.04, 0.12, abs(fract(p.y / 3.0) - 0.5));
        glow += vec3(0.3, 0.6, 0.9) * course * 0.2;
    }
    glow += base * clamp(alpha2, 0.0, 1.0) * 0.3;
    col += glow * 0.5;

    float fog = exp(-max(length(gl_TexCoord[2].xyz - p) - 60.0, 0.0) / 260.0);
    gl_FragData[0] = vec4(col * fog, 1.0);
    gl_FragData[1] = vec4(glow * fog, 1.0);
}
