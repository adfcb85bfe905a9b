// Combine role of the compositor: the sharp picture (decal), lifted a little against its own
// blur (decal2) so edges stay crisp, plus the scene's second colour output (decal3), which holds
// what should glow, plus a faint bloom of the bright parts. The picture and the second output
// have the pass's own size, so each pixel reads its own texel: fetched, not filtered.
#version 130

uniform sampler2D decal;
uniform sampler2D decal2;
uniform sampler2D decal3;

void main()
{
    ivec2 texel = ivec2(gl_FragCoord.xy);
    vec3 sharp = texelFetch(decal, texel, 0).rgb;
    vec3 blur = texture2D(decal2, gl_TexCoord[0].xy).rgb;
    vec3 glow = texelFetch(decal3, texel, 0).rgb;
    vec3 c = sharp + 0.3 * (sharp - blur);
    c += 0.6 * glow;
    c += 0.2 * blur * blur;
    gl_FragColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
