// Fragment half of the game's track effect (with vertex_boatg.cpp): the perforated plates of the
// half-pipe and the cog rings around it, dark metal mottled by the background picture (decal,
// laid over the surfaces in world space), lit from the projector light and from the track's
// axis, fading into the dark with distance.
//
// holes is the light inside the openings, 0 to 1: the faces that do not face the track's axis
// (the walls of the holes, the sides of the spokes and teeth) glow blue with it, and the glow
// goes to the second output, so the compositor makes it bloom.
#version 120

uniform sampler2D decal;
uniform sampler2D light;
uniform float holes;

void main()
{
    vec3 n = normalize(gl_TexCoord[1].xyz);
    vec3 world = gl_TexCoord[6].xyz;
    vec3 to_eye_full = gl_TexCoord[4].xyz;
    vec3 to_eye = normalize(to_eye_full);
    vec3 to_light = normalize(gl_TexCoord[5].xyz);
    if (dot(n, to_eye) < 0.0) n = -n;

    vec2 radial = normalize(world.xy + vec2(0.0, 1e-4));
    float facing = abs(dot(n.xy, radial));
    float wall = clamp(1.0 - facing, 0.0, 1.0);
    float fill = clamp(0.5 - 0.5 * dot(n.xy, radial), 0.0, 1.0);

    float diffuse = max(dot(n, to_light), 0.0);
    vec3 h = normalize(to_light + to_eye);
    float spec = pow(max(dot(n, h), 0.0), 30.0);

    vec2 wuv = vec2(atan(world.x, -world.y) * 0.5, world.z / 90.0);
    float grain = dot(texture2D(decal, wuv).rgb, vec3(0.3, 0.5, 0.2));
    vec3 base = gl_Color.rgb * (0.7 + 0.5 * grain);
    vec3 col = base * (0.05 + 0.45 * diffuse + 0.25 * fill) + 0.12 * spec;
    vec3 glow = holes * wall * vec3(0.25, 0.6, 1.0);
    col += 0.5 * glow;

    float haze = clamp(1.0 - (length(to_eye_full) - 450.0) / 550.0, 0.0, 1.0);
    gl_FragData[0] = vec4(col * haze, 1.0);
    gl_FragData[1] = vec4((glow + 0.06 * spec) * haze, 1.0);
}
