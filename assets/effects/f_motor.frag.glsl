#version 120
#include "layout.glsl"
#include "object_surface.glsl"
#include "powers.glsl"
// The motorcycle and its rider: glossy dark paint in the colour set with glColor, a sharp moon
// highlight, a cool rim light that goes to the glow output, black tyres, a bright headlight and
// a red tail light picked out in the bike's own coordinates (TexCoord 3). A band of light
// crosses the world at x = alphaplane2, the far end of the rider's light trail.
uniform float alphaplane2;

void main()
{
    vec3 p = gl_TexCoord[0].xyz;
    vec3 n = drawn_side_normal();
    vec3 o = gl_TexCoord[3].xyz;
    vec3 to_eye = normalize(gl_TexCoord[2].xyz - p);
    vec3 moon = moon_direction;

    float diffuse = max(dot(n, moon), 0.0);
    float facing = max(dot(n, normalize(moon + to_eye)), 0.0);
    float spec = pow_32(facing) * pow_8(facing);
    float grazing = 1.0 - abs(dot(n, to_eye));
    float rim = pow_2(grazing) * sqrt(grazing);  // grazing^2.5

    // Tyres: far from the hub, near either axle.
    float rear = length(o.yz - vec2(bike_hub_y, bike_rear_hub_z));
    float front = length(o.yz - vec2(bike_hub_y, bike_front_hub_z));
    float tyre = step(bike_tyre_inner, min(rear, front)) * step(min(rear, front), bike_tyre_outer) *
                 step(abs(o.x), bike_tyre_half_width);
    // The rider is everything above the seat behind the handlebars, and his legs.
    float rider = step(2.05, o.y) * step(o.z, 1.2) + step(abs(o.x), 0.62) * step(0.38, abs(o.x)) * step(0.95, o.y) * step(o.y, 2.3) * step(o.z, 0.5);
    rider = clamp(rider, 0.0, 1.0);

    vec3 paint = mix(gl_Color.rgb * vec3(1.6, 0.55, 0.35), gl_Color.rgb * vec3(0.55, 0.6, 0.7), rider);
    paint = mix(paint, vec3(0.03), tyre);
    vec3 col = paint * (0.12 + 0.8 * diffuse) + (0.6 - 0.45 * tyre) * spec * vec3(1.0);
    vec3 glow = rim * vec3(0.35, 0.55, 0.8) * 0.5 + 0.3 * spec;

    float head = step(bike_head_z - 0.04, o.z) * step(2.1, o.y) * step(o.y, 2.45) * step(abs(o.x), 0.22);
    float tail = step(o.z, bike_tail_z + 0.07) * step(1.86, o.y) * step(o.y, 2.03);
    col = mix(col, vec3(1.0, 0.95, 0.8), head);
    glow += head * vec3(1.0, 0.9, 0.7) * 1.5 + tail * vec3(1.0, 0.1, 0.05) * 1.2;
    col += tail * vec3(0.9, 0.1, 0.05);
    glow += exp(-pow((p.x - alphaplane2) / 1.5, 2.0)) * vec3(1.0, 0.5, 0.2);

    col += glow * 0.4;
    gl_FragData[0] = vec4(col, 1.0);
    gl_FragData[1] = vec4(glow, 1.0);
}
