// Fragment half of the city effect (with vertex_boat2.cpp): towers of dark concrete at night,
// lit from the side by the light and from above by the sky, with rows of lit windows on their
// walls; the water (any surface drawn in a colour, flat and at the water line) rippled, dark and
// glinting. The towers are drawn in black; the colour set with glColor tints the surface. A shard
// of the collapsing block glows hot while it bursts from its place, then cools to dusty concrete.
//
// tick (-1..1) is the share of the windows that are lit, (tick + 1) / 2 of those that can be;
// ttime is the percentage of windows that can be lit at all (100: every one). Windows are laid
// out in the world, or, on a shard of the collapsing block (texture coordinate 0 with w = 1), on
// its rest position, so they fly with the shard. Windows and glints go to the second output,
// which the compositor turns into glow; far away the windows melt into their average light.
//
// The TOWERS variant is the program of the towers' own draw, which is never a shard (texture
// coordinate w = 0) nor the water (drawn in black), the SHARDS variant that of the collapsing
// block, every fragment of which is a shard, and the WATER variant that of the water sheet,
// every fragment of which is water (drawn in its colour at the water line, never a shard, and
// seen from above: the city's camera stays high over it): each leaves out the paths its draw
// never takes, which the software renderer would otherwise run for every fragment.
#version 120
#include "powers.glsl"

uniform sampler2D decal;
uniform sampler2D light;
uniform float tick;
uniform float ttime;

// A cheap hash of a cell (no sine: the software rasteriser pays dearly for it).
float hash(vec3 p)
{
    p = fract(p * 0.1031);
    p += dot(p, p.zyx + 31.32);
    return fract((p.x + p.y) * p.z);
}

void main()
{
    vec3 world = gl_TexCoord[6].xyz;
    vec3 n = normalize(gl_TexCoord[1].xyz);
    float dist = length(gl_TexCoord[4].xyz);
    vec3 to_eye = gl_TexCoord[4].xyz / max(dist, 1e-4);
    vec3 to_light = normalize(gl_TexCoord[5].xyz);
    if (dot(n, to_eye) < 0.0) n = -n;

#if defined(TOWERS) || defined(WATER)
    const bool shard = false;
#elif defined(SHARDS)
    const bool shard = true;
#else
    bool shard = gl_TexCoord[0].w > 0.5;
#endif
    vec3 pos = world;
    vec3 face = n;
    if (shard) {
        pos = gl_TexCoord[0].xyz;
        face = normalize(cross(dFdx(pos), dFdy(pos)) + vec3(0.0, 1e-6, 0.0));
    }
#if defined(TOWERS) || defined(SHARDS)
    const bool water = false;
#elif defined(WATER)
    const bool water = true;
#else
    bool water = !shard && dot(gl_Color.rgb, vec3(1.0)) > 0.05 && n.y > 0.8 && world.y < 2.0;
#endif

    vec3 sky = vec3(0.012, 0.018, 0.03);
    vec3 col;
    vec3 glow = vec3(0.0);
    if (water) {
        // Four trains of ripples bend the normal of a level surface (the sheet's own facets would
        // show); the light glints in them. Far off, where a pixel spans a ripple, they calm.
        vec2 q = world.xz;
        vec2 k1 = vec2(0.31, 0.17), k2 = vec2(-0.23, 0.41), k3 = vec2(0.53, -0.29), k4 = vec2(-0.11, -0.67);
        vec2 slope = k1 * cos(dot(k1, q)) + k2 * cos(dot(k2, q) + 1.7) + k3 * cos(dot(k3, q) + 4.1)
                   + k4 * cos(dot(k4, q) + 2.3);
        float calm = 1.0 - smoothstep(150.0, 700.0, dist);
        vec3 w = normalize(vec3(0.12 * calm * slope.x, 1.0, 0.12 * calm * slope.y));
        float fresnel = pow_4(1.0 - max(dot(w, to_eye), 0.0));
        float mirrored = max(dot(reflect(-to_light, w), to_eye), 0.0);
        float glint = pow_32(mirrored) * pow_16(mirrored) * pow_8(mirrored) * pow_4(mirrored) * calm;
        col = gl_Color.rgb * 0.06 + mix(vec3(0.004, 0.008, 0.016), sky * 3.0, fresnel) + 0.5 * glint * vec3(0.7, 0.8, 1.0);
        glow = 0.4 * glint * vec3(0.6, 0.75, 1.0);
    } else {
        float diffuse = max(dot(n, to_light), 0.0);
        float above = max(n.y, 0.0);
        vec3 concrete = vec3(0.05, 0.058, 0.075) + 0.3 * gl_Color.rgb;
        col = concrete * (0.25 + 0.9 * diffuse + 0.5 * above);

        // Windows on the walls: columns 3 units wide and storeys 3.6 high.
        float wall = 1.0 - smoothstep(0.35, 0.6, abs(face.y));
        if (wall > 0.0) {
            vec3 across = normalize(vec3(-face.z, 0.0, face.x) + vec3(1e-5, 0.0, 0.0));
            vec2 grid = vec2(dot(pos, across) / 3.0, pos.y / 3.6);
            vec2 cell = floor(grid);
            vec2 inner = grid - cell;
            // Which way the wall faces, so the walls meeting at a corner differ.
            float side = floor(face.x * 1.5 + 0.5) * 3.0 + floor(face.z * 1.5 + 0.5);
            float h = hash(vec3(cell, side));
            float share = clamp(0.5 + 0.5 * tick, 0.0, 1.0) * clamp(ttime / 100.0, 0.0, 1.0) * 0.5;
            float on = step(h, share);
            float shape = step(0.22, inner.x) * step(inner.x, 0.78) * step(0.28, inner.y) * step(inner.y, 0.82);
            float tone = hash(vec3(cell.yx, side + 7.0));
            vec3 lamp = mix(vec3(1.0, 0.72, 0.38), vec3(0.65, 0.8, 1.0), step(0.72, tone)) * (0.45 + 0.55 * fract(tone * 13.0));
            // Far off the grid is finer than a pixel: its average light instead.
            float blur = smoothstep(500.0, 1400.0, dist);
            vec3 near_light = on * shape * lamp;
            vec3 far_light = share * 0.31 * vec3(0.85, 0.72, 0.5);
            vec3 windows = wall * mix(near_light, far_light, blur) * 0.9;
            col += windows;
            glow = windows * 0.7;
        }

        // A shard that has left its place glows hot for its first tens of units, then cools to
        // dusty concrete.
        if (shard) {
            float moved = length(world - pos);
            float hot = smoothstep(0.5, 4.0, moved) * exp(-moved / 45.0);
            vec3 fire = vec3(1.0, 0.45, 0.15) * hot * 0.9;
            col += fire + smoothstep(0.5, 20.0, moved) * vec3(0.05, 0.045, 0.04);
            glow += fire * 0.8;
        }
    }
    // Haze swallows the far city.
    float haze = 1.0 - exp(-dist / 1900.0);
    col = mix(col, sky, haze);
    glow *= 1.0 - 0.6 * haze;
    gl_FragData[0] = vec4(col, 1.0);
    gl_FragData[1] = vec4(glow, 1.0);
}
