// Fragment half of the far field's effect (vertex half vertex_projection_anisotropic): distant
// surfaces as dim blue glass in the colour set with glColor, lit by the lamp, fading out where
// their squared distance from the lamp passes sides.
#version 120

uniform float sides;

void main()
{
    vec3 n = normalize(gl_TexCoord[1].xyz);
    vec3 to_light = gl_TexCoord[5].xyz;
    float reach = 1.0 - smoothstep(0.5 * sides, sides, dot(to_light, to_light));
    float diffuse = max(dot(n, normalize(to_light)), 0.0);
    vec3 col = gl_Color.rgb * vec3(0.3, 0.45, 0.8) * (0.05 + 0.5 * diffuse) * reach;
    gl_FragData[0] = vec4(col, 1.0);
    gl_FragData[1] = vec4(0.5 * col, 1.0);
}
