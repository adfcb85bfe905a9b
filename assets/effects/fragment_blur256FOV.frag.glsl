// Zoom blur: samples along the line to the picture centre, as if the field of view widened
// during the exposure. "alpha" scales the streak length (0 leaves the picture sharp).
#version 120

uniform sampler2D decal;
uniform float alpha;

void main()
{
    vec2 uv = gl_TexCoord[0].xy;
    vec2 towards_centre = (vec2(0.5) - uv) * (0.08 * alpha);
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 8; ++i)
        sum += texture2D(decal, uv + towards_centre * (float(i) / 7.0));
    gl_FragColor = sum / 8.0;
}
