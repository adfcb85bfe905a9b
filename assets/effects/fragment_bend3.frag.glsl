// Final role of the compositor: a lens bend that follows the camera tremor (RightV, UpV) and
// grows towards the edges, a slight colour fringe along the tremor, the glow of the six-times
// blurred picture (decal2), and a film haze whose strength is alpha (about 0.2 in a settled
// shot, up to 0.9 while a scene opens). ttime, a scene's local time where it sets one, makes the
// haze breathe slowly; at 0 (not set) the haze holds still. The finished picture is scaled by
// level, per channel (the scenes' fades).
#version 120

uniform sampler2D decal;
uniform sampler2D decal2;
uniform float alpha;
uniform float RightV;
uniform float UpV;
uniform float ttime;
uniform vec3 level;

void main()
{
    vec2 uv = gl_TexCoord[0].xy;
    vec2 c = uv - 0.5;
    float r2 = dot(c, c);
    vec2 tremor = vec2(RightV, UpV);
    // Gentle barrel bend, and the tremor shifts the edges more than the centre.
    vec2 bent = 0.5 + c * (1.0 - 0.06 * r2) + tremor * (0.4 + 2.5 * r2);
    vec2 fringe = tremor * 0.2;
    vec2 lo = vec2(0.001), hi = vec2(0.999);
    vec3 col;
    col.r = texture2D(decal, clamp(bent + fringe, lo, hi)).r;
    col.g = texture2D(decal, clamp(bent, lo, hi)).g;
    col.b = texture2D(decal, clamp(bent - fringe, lo, hi)).b;
    vec3 glow = texture2D(decal2, clamp(bent, lo, hi)).rgb;
    // Only what is brighter than the mid tones spreads into the glow around it.
    vec3 bloom = max(glow - 0.25, 0.0);
    col += 1.3 * bloom * (0.5 + glow);
    // Film haze: the picture melts into its own glow, lifted off black.
    float haze = clamp(alpha, 0.0, 1.0) * 0.55 * (1.0 + 0.12 * sin(1.3 * ttime));
    col = mix(col, glow * 1.15 + 0.04, haze);
    // Soft vignette.
    col *= 1.0 - 0.45 * r2;
    gl_FragColor = vec4(clamp(col, 0.0, 1.0) * level, 1.0);
}
