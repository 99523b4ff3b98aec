#version 120
// Nine-tap filter: weights in kernel, texel offsets in offset, scaled by radius and divided by sum.
uniform sampler2D src;
uniform float width;
uniform float height;
uniform float sum;
uniform float radius;
uniform float kernel[9];
uniform vec2 offset[9];
varying vec2 uv;

void main()
{
    vec2 texel = radius / vec2(width, height);
    vec3 acc = vec3(0.0);
    for (int i = 0; i < 9; i++)
        acc += kernel[i] * texture2D(src, uv + offset[i] * texel).rgb;
    gl_FragColor = vec4(acc / sum, 1.0);
}
