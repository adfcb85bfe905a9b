#version 120
// The honeycomb's columns (lit per vertex by vertex_boat_test2building2): dark glassy tops in
// the colour set with glColor, each column tinted a little by where it stands, their bevelled
// rims glowing blue, moonlit shafts that darken below the top (column_top, object y). A column
// grows in from its axis (the scene shrinks it through the vertex program): doit 2 is a column
// not yet there, 0 a whole one, and while it grows the edge of its top glows (column_radius:
// axis to corner of the whole column, object units, corners on the x axis; both set by the
// scene from the mesh).
uniform float doit;
uniform float column_radius;
uniform float column_top;

void main()
{
    vec3 o = gl_TexCoord[3].xyz;
    float grown = 1.0 - 0.5 * clamp(doit, 0.0, 2.0);
    float edge = 0.0;
    if (grown < 1.0) {
        // Hexagonal distance from the axis: the grown radius on the column's outline.
        float hex = max(abs(o.z) * 1.1547005, abs(o.x) + abs(o.z) * 0.5773503);
        edge = step(column_top - 1.0, o.y) * exp(-(grown * column_radius - hex) / 0.6);
    }
    vec4 light = gl_TexCoord[4];
    vec4 on = gl_TexCoord[5];
    vec3 base = gl_Color.rgb * mix(vec3(0.55, 0.65, 0.8), vec3(0.7, 0.6, 0.75), on.w);

    float top = step(0.95, on.y);
    float rim = step(0.2, on.y) * (1.0 - top);
    vec3 col = base * mix(0.04 + 0.2 * light.x, 0.06 + 0.35 * light.x, top) + 0.5 * light.z * top;
    vec3 glow = rim * vec3(0.2, 0.48, 0.8) + edge * vec3(0.4, 0.8, 1.0);
    // Shafts fade into the dark below the top.
    col *= mix(0.35, 1.0, clamp(1.0 + (o.y - column_top) / 12.0, 0.0, 1.0));

    col += glow * 0.5;
    gl_FragData[0] = vec4(col * light.w, 1.0);
    gl_FragData[1] = vec4(glow * light.w, 1.0);
}
