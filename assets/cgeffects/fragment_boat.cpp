// Fragment half of the boat's effect (with vertex_boat.cpp): painted wood and metal in the
// colour set with glColor, lit by the light rig (LightPos) with a highlight and a sky fill
// (y up). planecut is the height (world y) below which the hull darkens, as if wet; ttime moves
// a faint shimmer of light over it. The highlight goes to the second output.
#version 120

uniform float planecut;
uniform float ttime;

void main()
{
    vec3 n = normalize(gl_TexCoord[1].xyz);
    vec3 to_eye = normalize(gl_TexCoord[4].xyz);
    vec3 to_light = normalize(gl_TexCoord[5].xyz);
    if (dot(n, to_eye) < 0.0) n = -n;
    vec3 world = gl_TexCoord[6].xyz;

    float diffuse = max(dot(n, to_light), 0.0);
    float sky = 0.5 + 0.5 * n.y;
    float spec = pow(max(dot(n, normalize(to_light + to_eye)), 0.0), 30.0);
    float wet = 1.0 - 0.4 * step(world.y, planecut);
    float shimmer = 0.9 + 0.1 * sin(world.x * 0.7 + world.z * 0.5 + 3.0 * ttime);

    vec3 col = gl_Color.rgb * (0.06 + 0.6 * diffuse + 0.2 * sky) * wet * shimmer + 0.4 * spec;
    gl_FragData[0] = vec4(col, 1.0);
    gl_FragData[1] = vec4(0.4 * spec * vec3(1.0), 1.0);
}
