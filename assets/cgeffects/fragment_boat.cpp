// Fragment half of the boat's effect (vertex half vertex_boat): the painted hull in the colour
// set with glColor, lit by the lamp that travels above the viewer inside a pool of radius
// planecut around the point under it (planecut 0 lights the whole hull) and by a cool fill from
// the sky; a sharp highlight and a rim of light along the outline also go to the second output,
// so the boat's edges glow. ttime moves a wet sheen up and along the hull.
#version 120

uniform float planecut;
uniform float ttime;

void main()
{
    vec3 n = normalize(gl_TexCoord[1].xyz);
    vec3 to_eye = normalize(gl_TexCoord[4].xyz);
    vec3 to_light = gl_TexCoord[5].xyz;
    vec3 world = gl_TexCoord[6].xyz;
    if (dot(n, to_eye) < 0.0) n = -n;
    vec3 vl = normalize(to_light);

    float pool = planecut > 0.0 ? exp(-pow(length(to_light.xz) / planecut, 2.0)) : 1.0;
    float diffuse = max(dot(n, vl), 0.0);
    float spec = pow(max(dot(n, normalize(vl + to_eye)), 0.0), 60.0);
    float fill = 0.5 + 0.5 * n.y;
    float rim = pow(1.0 - max(dot(n, to_eye), 0.0), 3.0);
    float sheen = 0.5 + 0.5 * sin(3.0 * world.y + 0.7 * world.z - 2.0 * ttime);

    vec3 base = gl_Color.rgb;
    vec3 col = base * (0.05 + 0.12 * fill + 0.04 * sheen * fill + 0.8 * diffuse * pool) + 0.6 * spec * pool;
    vec3 glow = 0.5 * spec * pool + rim * vec3(0.35, 0.5, 0.8) * 0.35;
    col += 0.3 * glow;
    gl_FragData[0] = vec4(col, 1.0);
    gl_FragData[1] = vec4(glow, 1.0);
}
