// Blur role of the compositor: a soft 9-tap kernel whose taps lie 0.8% of the picture's width
// apart (the same distance up and down), whatever the resolution. Applied to the reduced picture
// at half size, then to the combined picture into the half-size target and five times more at a
// quarter size, it spreads bright areas into a soft glow a few percent of the picture wide;
// linear filtering fills between the taps.
#version 120

uniform sampler2D decal;

void main()
{
    vec2 uv = gl_TexCoord[0].xy;
    // One output pixel in texture units: the full-screen quad maps 0..1 over the viewport.
    vec2 px = vec2(abs(dFdx(uv.x)), abs(dFdy(uv.y)));
    // px.y / px.x is the width over the height: square steps on the screen.
    vec2 d = vec2(0.008, 0.008 * px.y / px.x);
    vec4 sum = texture2D(decal, uv) * 0.2;
    sum += texture2D(decal, uv + vec2( d.x, 0.0)) * 0.125;
    sum += texture2D(decal, uv + vec2(-d.x, 0.0)) * 0.125;
    sum += texture2D(decal, uv + vec2(0.0,  d.y)) * 0.125;
    sum += texture2D(decal, uv + vec2(0.0, -d.y)) * 0.125;
    sum += texture2D(decal, uv + vec2( d.x,  d.y)) * 0.075;
    sum += texture2D(decal, uv + vec2(-d.x,  d.y)) * 0.075;
    sum += texture2D(decal, uv + vec2( d.x, -d.y)) * 0.075;
    sum += texture2D(decal, uv + vec2(-d.x, -d.y)) * 0.075;
    gl_FragColor = sum;
}
