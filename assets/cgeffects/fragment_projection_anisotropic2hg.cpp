// Fragment half of the game's model effect (the box model's own pair, with vertex_boatg.cpp):
// the model lit from the projector light, its material map (decal) mottling the colour, the
// projector's picture (light) thrown onto the faces that see it. The game draws the model only
// to load the camera and light into its other effects, so this pair mostly stays unseen.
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

    vec3 projected = vec3(0.0);
    vec4 lp = gl_TexCoord[2];
    if (lp.w > 0.0) {
        vec2 luv = lp.xy / lp.w;
        if (all(greaterThan(luv, vec2(0.0))) && all(lessThan(luv, vec2(1.0))))
            projected = texture2D(light, luv).rgb * diffuse;
    }
    vec3 base = gl_Color.rgb * (0.7 + 0.3 * texture2D(decal, gl_TexCoord[0].xy).rgb);
    vec3 col = base * (0.1 + 0.7 * diffuse) + 0.3 * projected * base;
    gl_FragData[0] = vec4(col, 1.0);
    gl_FragData[1] = vec4(0.0, 0.0, 0.0, 1.0);
}
