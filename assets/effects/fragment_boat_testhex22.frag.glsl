#version 120
// The honeycomb cells that tumble over the road (lit per vertex by vertex_boat_test2building2):
// pale moonlit rings in the colour set with glColor, their faces lit warm from inside, their
// edges sending a soft light to the glow output. doit dims them (0 = full, 1 = half).
uniform float doit;

void main()
{
    vec4 light = gl_TexCoord[4];
    float strength = 1.0 - 0.5 * clamp(doit, 0.0, 1.0);
    vec3 col = gl_Color.rgb * (0.15 + 0.7 * light.x) * strength;
    vec3 glow = (vec3(1.0, 0.75, 0.4) * 0.35 + light.y * vec3(0.4, 0.7, 1.0) * 0.6) * strength;
    col += glow * 0.5;
    gl_FragData[0] = vec4(col * light.w, 1.0);
    gl_FragData[1] = vec4(glow * light.w, 1.0);
}
