#version 120
// The temples (lit per vertex by vertex_boat_test2building2): moonlit marble in the colour set
// with glColor, darker where the faces turn down, with a cool rim light that goes to the glow
// output. doit dissolves them: 0 shows the whole temple, 1 nothing (a grain of object-space
// noise decides which fragments go first).
uniform float doit;

void main()
{
    float grain = 0.5;
    if (doit > 0.0) {
        vec3 o = gl_TexCoord[3].xyz;
        grain = fract(sin(dot(floor(o * 4.0), vec3(12.9898, 78.233, 37.719))) * 43758.5453);
        if (grain < doit) discard;
    }
    vec4 light = gl_TexCoord[4];
    float sky = 0.5 + 0.5 * gl_TexCoord[1].y;
    vec3 col = gl_Color.rgb * (0.05 + 0.1 * sky + 0.55 * light.x);
    vec3 glow = light.y * light.y * vec3(0.5, 0.7, 1.0) * 0.35;
    col += glow * 0.5;
    gl_FragData[0] = vec4(col * light.w, 1.0);
    gl_FragData[1] = vec4(glow * light.w, 1.0);
}
