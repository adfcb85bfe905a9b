// Combine role of the compositor: the sharp picture (decal), lifted a little against its own
// blur (decal2) so edges stay crisp, plus the scene's second colour output (decal3), which holds
// what should glow, plus a faint bloom of the bright parts.
#version 120

uniform sampler2D decal;
uniform sampler2D decal2;
uniform sampler2D decal3;

void main()
{
    vec2 uv = gl_TexCoord[0].xy;
    vec3 sharp = texture2D(decal, uv).rgb;
    vec3 blur = texture2D(decal2, uv).rgb;
    vec3 glow = texture2D(decal3, uv).rgb;
    vec3 c = sharp + 0.3 * (sharp - blur);
    c += 0.6 * glow;
    c += 0.2 * blur * blur;
    gl_FragColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
