// Fragment half of the vehicle effect: painted metal in the colour set with glColor, lit from
// the projector light with a sharp highlight and a sky fill from above (z up), the projector's
// picture (light) where the surface faces it, and a rim light that goes to the second output
// with the highlight, so the compositor makes the edges glow.
#version 120

uniform sampler2D decal;
uniform sampler2D light;

void main()
{
    vec3 n = normalize(gl_TexCoord[1].xyz);
    vec3 to_eye = normalize(gl_TexCoord[4].xyz);
    vec3 to_light = normalize(gl_TexCoord[5].xyz);
    if (dot(n, to_eye) < 0.0) n = -n;

    float diffuse = max(dot(n, to_light), 0.0);
    float fill = 0.55 + 0.45 * n.z;
    vec3 h = normalize(to_light + to_eye);
    float spec = pow(max(dot(n, h), 0.0), 50.0);
    float rim = pow(1.0 - max(dot(n, to_eye), 0.0), 3.0);

    vec3 projected = vec3(0.0);
    vec4 lp = gl_TexCoord[2];
    if (lp.w > 0.0) {
        vec2 luv = lp.xy / lp.w;
        if (all(greaterThan(luv, vec2(0.0))) && all(lessThan(luv, vec2(1.0))))
            projected = texture2D(light, luv).rgb * diffuse;
    }

    vec3 base = gl_Color.rgb;
    vec3 col = base * (0.08 + 0.6 * diffuse + 0.25 * fill) + 0.4 * projected * base + 0.5 * spec;
    col += 0.25 * rim * vec3(0.6, 0.8, 1.0);
    gl_FragData[0] = vec4(col, 1.0);
    gl_FragData[1] = vec4(0.6 * spec + 0.3 * rim * vec3(0.6, 0.8, 1.0), 1.0);
}
