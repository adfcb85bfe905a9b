// Disc blur: twelve samples on a ring of three output pixels around each pixel, with the centre.
#version 120

uniform sampler2D decal;

void main()
{
    vec2 uv = gl_TexCoord[0].xy;
    vec2 px = vec2(abs(dFdx(uv.x)), abs(dFdy(uv.y))) * 3.0;
    vec4 sum = texture2D(decal, uv);
    for (int i = 0; i < 12; ++i) {
        float a = 6.2831853 * float(i) / 12.0;
        sum += texture2D(decal, uv + px * vec2(cos(a), sin(a)));
    }
    gl_FragColor = sum / 13.0;
}
