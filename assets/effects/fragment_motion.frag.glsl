// Motion blur along the camera tremor (RightV, UpV): the picture smeared over the shift, with the
// second picture (decal2, when bound) mixed in by "alpha" as the previous frame.
#version 120

uniform sampler2D decal;
uniform sampler2D decal2;
uniform float alpha;
uniform float RightV;
uniform float UpV;

void main()
{
    vec2 uv = gl_TexCoord[0].xy;
    vec2 shift = vec2(RightV, UpV) * 4.0;
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 6; ++i)
        sum += texture2D(decal, uv - shift * (float(i) / 5.0));
    sum /= 6.0;
    gl_FragColor = mix(sum, texture2D(decal2, uv), clamp(alpha, 0.0, 1.0) * 0.5);
}
