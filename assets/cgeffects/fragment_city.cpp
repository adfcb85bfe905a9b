// Fragment half of the city effect (with vertex_boat2.cpp): towers and water in the colour set
// with glColor, lit by the light rig (LightPos) with a sky fill (y up). Windows light up in a
// grid over the object's walls as tick rises from -1 to 1; ttime scales their glow, which
// also goes to the second output.
#version 120

uniform float tick;
uniform float ttime;

void main()
{
    vec3 n = normalize(gl_TexCoord[1].xyz);
    vec3 to_eye = normalize(gl_TexCoord[4].xyz);
    vec3 to_light = normalize(gl_TexCoord[5].xyz);
    if (dot(n, to_eye) < 0.0) n = -n;
    vec3 o = gl_TexCoord[3].xyz;

    float diffuse = max(dot(n, to_light), 0.0);
    float sky = 0.5 + 0.5 * n.y;
    vec2 cell = floor(vec2(o.x + o.z, o.y) * vec2(0.5, 0.33));
    float chance = fract(sin(dot(cell, vec2(12.9898, 78.233))) * 43758.5453);
    vec2 in_cell = fract(vec2(o.x + o.z, o.y) * vec2(0.5, 0.33));
    float pane = step(0.2, in_cell.x) * step(in_cell.x, 0.8) * step(0.25, in_cell.y) * step(in_cell.y, 0.75);
    float lit = pane * step(chance, 0.5 + 0.5 * tick) * (1.0 - abs(n.y));
    vec3 window = lit * vec3(1.0, 0.8, 0.5) * 0.01 * ttime;

    vec3 col = gl_Color.rgb * (0.05 + 0.5 * diffuse + 0.2 * sky) + 0.1 * vec3(0.1, 0.13, 0.16) + window;
    gl_FragData[0] = vec4(col, 1.0);
    gl_FragData[1] = vec4(window, 1.0);
}
