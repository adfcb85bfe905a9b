#version 120
// The honeycomb's columns: dark glassy tops in the colour set with glColor, each tinted a
// little by where its column stands, their bevelled rims glowing blue, moonlit shafts that
// darken below the top (column_top, object y). A column grows in as a hexagon spreading from
// its axis: doit 2 shows nothing, 0 the whole column (column_radius: axis to corner, object
// units, corners on the x axis; both set by the scene from the mesh), with a glowing edge
// while it grows.
uniform float doit;
uniform float column_radius;
uniform float column_top;

void main()
{
    vec3 p = gl_TexCoord[0].xyz;
    vec3 o = gl_TexCoord[3].xyz;
    float grown = 1.0 - 0.5 * clamp(doit, 0.0, 2.0);
    // Hexagonal distance from the axis: equals the radius on the column's outline.
    float hex = max(abs(o.z) * 1.1547005, abs(o.x) + abs(o.z) * 0.5773503);
    float growing = 1.0 - step(1.0, grown);
    float front = grown * column_radius;
    if (growing > 0.5 && hex > front) discard;

    vec3 n = normalize(gl_TexCoord[1].xyz + vec3(0.0, 1e-4, 0.0));
    vec3 to_eye = normalize(gl_TexCoord[2].xyz - p);
    if (dot(n, to_eye) < 0.0) n = -n;
    vec3 on = normalize(gl_TexCoord[5].xyz + vec3(0.0, 1e-4, 0.0));
    vec3 moon = normalize(vec3(0.35, 0.8, -0.5));
    float diffuse = max(dot(n, moon), 0.0);
    float spec = pow(max(dot(n, normalize(moon + to_eye)), 0.0), 60.0);

    vec2 cell = gl_TexCoord[4].xz;
    float tint = fract(sin(dot(floor(cell + 0.5), vec2(12.9898, 78.233))) * 43758.5453);
    vec3 base = gl_Color.rgb * mix(vec3(0.55, 0.65, 0.8), vec3(0.7, 0.6, 0.75), tint);

    float top = step(0.95, on.y);
    float rim = step(0.2, on.y) * (1.0 - top);
    vec3 col = base * mix(0.04 + 0.2 * diffuse, 0.06 + 0.35 * diffuse, top) + 0.5 * spec * top;
    vec3 glow = rim * vec3(0.25, 0.6, 1.0) * 0.8;
    // Shafts fade into the dark below the top.
    col *= mix(0.35, 1.0, clamp(1.0 + (o.y - column_top) / 12.0, 0.0, 1.0));
    // The growing edge, on the top.
    glow += growing * step(column_top - 1.0, o.y) * exp(-(front - hex) / 0.6) * vec3(0.4, 0.8, 1.0);

    col += glow * 0.5;
    float fog = exp(-max(length(gl_TexCoord[2].xyz - p) - 60.0, 0.0) / 260.0);
    gl_FragData[0] = vec4(col * fog, 1.0);
    gl_FragData[1] = vec4(glow * fog, 1.0);
}
