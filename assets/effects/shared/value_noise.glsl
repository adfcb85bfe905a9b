// Value noise in 0..1 over a lattice of unit cells.

// A lattice hash from a few multiplies (no sine: it is far cheaper on a software rasterizer).
float hash(vec3 c)
{
    c = fract(c * 0.1031);
    c += dot(c, c.yzx + 33.33);
    return fract((c.x + c.y) * c.z);
}

float noise(vec3 x)
{
    vec3 i = floor(x);
    vec3 f = x - i;
    f = f * f * (3.0 - 2.0 * f);
    float a = mix(mix(hash(i), hash(i + vec3(1, 0, 0)), f.x), mix(hash(i + vec3(0, 1, 0)), hash(i + vec3(1, 1, 0)), f.x), f.y);
    float b = mix(mix(hash(i + vec3(0, 0, 1)), hash(i + vec3(1, 0, 1)), f.x), mix(hash(i + vec3(0, 1, 1)), hash(i + vec3(1, 1, 1)), f.x), f.y);
    return mix(a, b, f.z);
}
