#version 120
// Smooths the occlusion over the noise tile, only between pixels of about the same depth, and
// darkens the colour with it.
uniform sampler2D depthTexture;
uniform sampler2D colorTexture;
uniform sampler2D ssaoTexture;
uniform vec2 size;
uniform float znear;
uniform float zfar;
uniform float blurDepth;  // a neighbour dz away (fraction of zfar) weighs exp(-blurDepth dz)
varying vec2 uv;

float linearDepth(vec2 p)
{
    float d = texture2D(depthTexture, p).r * 2.0 - 1.0;
    return 2.0 * znear * zfar / max(zfar + znear - d * (zfar - znear), 1e-6);
}

void main()
{
    vec2 step = 2.0 / size;
    float z = linearDepth(uv);
    float sum = 0.0;
    float weights = 0.0;
    for (int y = -2; y <= 2; y++)
        for (int x = -2; x <= 2; x++) {
            vec2 q = uv + vec2(float(x), float(y)) * step;
            float w = exp(-blurDepth * abs(linearDepth(q) - z) / zfar);
            sum += texture2D(ssaoTexture, q).r * w;
            weights += w;
        }
    float ao = sum / weights;
    vec4 c = texture2D(colorTexture, uv);
    gl_FragColor = vec4(c.rgb * ao, c.a);
}
