// The scene's picture as it was drawn, read texel by texel by the compositor: multisampled
// (picture_ms, samples per pixel in `samples`) or, without antialiasing, a plain texture
// (picture, samples 0). The compositor binds the one in use.
uniform sampler2DMS picture_ms;
uniform sampler2D picture;
uniform float samples;

// The sample count the reads below go by. Once the scene target is made, the effect loader
// defines SCENE_SAMPLES as its count, and every choice below (multisampled or plain, how many
// samples) is made when the program is compiled: the software renderer runs both sides of a
// branch, fetches included, so a choice left to the uniform costs every pixel all the fetches of
// every path. Without the definition the uniform decides, as it must for a program loaded
// before the target.
#ifdef SCENE_SAMPLES
const float picture_samples = float(SCENE_SAMPLES);
#else
#define picture_samples samples
#endif

// One sample of the pixel at p (sample 0 of a plain picture).
vec4 picture_sample(ivec2 p, int sample_index)
{
    return picture_samples > 0.5 ? texelFetch(picture_ms, p, sample_index) : texelFetch(picture, p, 0);
}

// The pixel at p: the mean of its samples, as a resolve gives it. Four samples (the launcher's
// antialiasing) are read without a loop, which the software renderer runs much faster.
vec4 picture_pixel(ivec2 p)
{
    if (picture_samples > 3.5 && picture_samples < 4.5)
        return 0.25 * (texelFetch(picture_ms, p, 0) + texelFetch(picture_ms, p, 1) +
                       texelFetch(picture_ms, p, 2) + texelFetch(picture_ms, p, 3));
    if (picture_samples < 1.5)
        return picture_sample(p, 0);
    int n = int(picture_samples);
    vec4 sum = vec4(0.0);
    for (int i = 0; i < n; ++i)
        sum += texelFetch(picture_ms, p, i);
    return sum / float(n);
}
