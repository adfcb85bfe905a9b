// Glow role of the compositor: a Gaussian blur along one axis (across when across is 1, up
// otherwise) of a standard deviation of 1.325% of the picture's width, in texels of its source.
// Run across from the blurred combined picture into the glow's smaller target and then up there,
// after one pass of the blur role it spreads the picture as far as six passes of the blur role
// would, in three. Taps past an edge wrap around to the other side, as the texture's repeat mode
// has always made the blur's.
#version 130

uniform sampler2D decal;
uniform float across;

void main()
{
    vec2 size = vec2(textureSize(decal, 0));
    vec2 step = across > 0.5 ? vec2(1.0 / size.x, 0.0) : vec2(0.0, 1.0 / size.y);
    float sigma = 0.01325 * size.x;
    int reach = int(min(ceil(3.0 * sigma), 32.0));
    vec2 uv = gl_TexCoord[0].xy;
    vec4 sum = texture2D(decal, uv);
    float total = 1.0;
    for (int k = 1; k <= reach; ++k) {
        float w = exp(-float(k * k) / (2.0 * sigma * sigma));
        sum += w * (texture2D(decal, uv + float(k) * step) + texture2D(decal, uv - float(k) * step));
        total += 2.0 * w;
    }
    gl_FragColor = sum / total;
}
