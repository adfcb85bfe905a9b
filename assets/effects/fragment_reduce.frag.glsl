// Reduce role of the compositor: the scene's picture, as it was drawn, at the size of the target
// it draws into (a half or a quarter of the picture's). Each output pixel covers a block of
// picture pixels and takes the mean of four of them, one in each quarter of the block, each a
// different sample of its pixel, so that the four together see every sample position once. The
// blur of the picture starts from it.
#version 150 compatibility

#include "scene_picture.glsl"

uniform float scale;  // picture pixels per output pixel, across and up: 2 or 4

void main()
{
    int k = int(scale);
    ivec2 block = ivec2(floor(gl_FragCoord.xy)) * k;
    ivec2 quarter = ivec2(max(k / 2, 1));
    ivec2 p = block + quarter / 2;
    int last = max(int(picture_samples) - 1, 0);
    vec4 sum = picture_sample(p, 0);
    sum += picture_sample(p + ivec2(quarter.x, 0), min(1, last));
    sum += picture_sample(p + ivec2(0, quarter.y), min(2, last));
    sum += picture_sample(p + quarter, min(3, last));
    gl_FragColor = 0.25 * sum;
}
