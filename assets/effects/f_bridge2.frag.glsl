#version 120
#include "layout.glsl"
#include "value_noise.glsl"
#include "object_surface.glsl"
// The rail scene's ribbons. style 1: the bridge and the track, dark steel in the colour set with
// glColor under the moon, the rail tops catching the light; along the track a band of fire
// glows around world z = fireplace with a long tail behind it (towards +z, where the train has
// been), its strength fireplacealpha (0 = none). style 0: the fan ribbons, pale and thin, their
// edges glowing, brighter with focus (0..1).
// The fire is compiled only into the FIRE_BAND variant, the program of the fire band's own draw:
// every other draw of this effect has fireplacealpha 0, and the software renderer would run the
// flicker's noise for each of their fragments all the same.
uniform float style;
uniform float fireplace;
uniform float fireplacealpha;
uniform float focus;

void main()
{
    vec3 p = gl_TexCoord[0].xyz;
    vec3 n = drawn_side_normal();
    vec3 to_eye = gl_TexCoord[2].xyz - p;
    float dist2 = dot(to_eye, to_eye);
    to_eye *= inversesqrt(dist2);
    vec3 moon = moon_direction;
    vec3 base = gl_Color.rgb;
    float diffuse = max(dot(n, moon), 0.0);
    float s = max(dot(reflect(-moon, n), to_eye), 0.0);
    s *= s; s *= s; s *= s; s *= s;  // s^16
    float edge = 1.0 - abs(dot(n, to_eye));
    float rim = edge * edge * edge;
    float top = step(0.5, n.y);

    vec3 col;
    vec3 glow;
    if (style > 0.5) {
        col = base * (0.04 + 0.22 * diffuse) + top * (0.12 * base + 0.35 * s);
        glow = 0.08 * rim * vec3(0.5, 0.7, 1.0) + top * 0.15 * s;
#ifdef FIRE_BAND
        // The fire band: a bright core at the train and a tail of embers behind it, flickering
        // as the band moves along the track.
        float along = p.z - fireplace;
        float c = max(1.0 - along * along / 900.0, 0.0);
        float core = c * c;
        float behind = max(along, 0.0) / 70.0;
        float tail = step(0.0, along) / (1.0 + behind * behind);
        float band = clamp(fireplacealpha, 0.0, 1.0) * (core + 0.6 * tail);
        // The flicker only where the band shows (the bridge has none).
        if (band > 0.002) {
            float flicker = 0.45 + 0.8 * noise(vec3(p.x * 0.8, p.y * 0.5, along * 0.35));
            float heat = band * flicker;
            vec3 fire = mix(vec3(1.0, 0.25, 0.04), vec3(1.0, 0.75, 0.35), clamp(core * flicker, 0.0, 1.0));
            col += fire * heat * (0.4 + 0.5 * top);
            glow += fire * heat * 0.5;
        }
#endif
    } else {
        col = base * (0.1 + 0.3 * diffuse) + 0.3 * s;
        glow = (0.25 + 2.5 * clamp(focus, 0.0, 1.0)) * (0.3 + rim) * vec3(0.45, 0.65, 0.8) * 0.5;
        col += glow * 0.5;
    }
    // Far ribbons sink into the night.
    float far = max(sqrt(dist2) - 80.0, 0.0) / 300.0;
    float fog = 1.0 / (1.0 + far + 0.5 * far * far);
    gl_FragData[0] = vec4(col * fog, 1.0);
    gl_FragData[1] = vec4(glow * fog, 1.0);
}
