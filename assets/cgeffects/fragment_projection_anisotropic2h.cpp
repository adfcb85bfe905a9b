// Fragment half of the box-model effect of the city and closing scenes (with
// vertex_projection_anisotropic.cpp): plain lit surfaces in the colour set with glColor that
// mirror the background picture (light), crossed by planecut soft bands of the light's
// projection. Those scenes load it with their box model and only prime other effects with the
// model, so it is rarely drawn; it is kept small.
#version 120

uniform sampler2D decal;
uniform sampler2D light;
uniform float planecut;

void main()
{
    vec3 n = normalize(gl_TexCoord[1].xyz);
    vec3 to_eye = normalize(gl_TexCoord[4].xyz);
    vec3 to_light = normalize(gl_TexCoord[5].xyz);
    if (dot(n, to_eye) < 0.0) n = -n;

    float diffuse = max(dot(n, to_light), 0.0);
    vec3 r = reflect(-to_eye, n);
    vec3 mirror = texture2D(light, vec2(0.5 + 0.5 * r.x, 0.5 + 0.45 * r.y)).rgb;
    float bands = 0.0;
    vec4 lp = gl_TexCoord[2];
    if (lp.w > 0.0)
        bands = pow(0.5 + 0.5 * sin(6.2831853 * planecut * lp.y / lp.w), 12.0);

    vec3 base = gl_Color.rgb * texture2D(decal, gl_TexCoord[0].xy).rgb;
    vec3 col = base * (0.08 + 0.5 * diffuse) + 0.2 * mirror * base + 0.2 * bands * diffuse;
    gl_FragData[0] = vec4(col, 1.0);
    gl_FragData[1] = vec4(0.15 * bands * diffuse * vec3(0.7, 0.85, 1.0), 1.0);
}
