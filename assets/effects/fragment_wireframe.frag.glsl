// Combine role of the compositor: the sharp picture, lifted a little against its own blur
// (decal2) so edges stay crisp, plus the scene's second colour output, which holds what should
// glow, plus a faint bloom of the bright parts. The picture and the second output are read as
// the scene drew them: each pixel is the mean of its samples, as a resolve would give it.
#version 150 compatibility

#include "scene_picture.glsl"

// The scene's second colour output, drawn like the picture.
uniform sampler2DMS glow_ms;
uniform sampler2D glow_layer;
uniform sampler2D decal2;

vec3 glow_pixel(ivec2 p)
{
    if (picture_samples > 3.5 && picture_samples < 4.5)
        return 0.25 * (texelFetch(glow_ms, p, 0).rgb + texelFetch(glow_ms, p, 1).rgb +
                       texelFetch(glow_ms, p, 2).rgb + texelFetch(glow_ms, p, 3).rgb);
    if (picture_samples < 0.5)
        return texelFetch(glow_layer, p, 0).rgb;
    int n = int(picture_samples);
    vec3 sum = vec3(0.0);
    for (int i = 0; i < n; ++i)
        sum += texelFetch(glow_ms, p, i).rgb;
    return sum / float(n);
}

void main()
{
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec3 sharp = picture_pixel(p).rgb;
    vec3 blur = texture2D(decal2, gl_TexCoord[0].xy).rgb;
    vec3 glow = glow_pixel(p);
    vec3 c = sharp + 0.3 * (sharp - blur);
    c += 0.6 * glow;
    c += 0.2 * blur * blur;
    gl_FragColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
