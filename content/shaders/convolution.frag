#version 120
// Nine-tap filter: weights in kernel, texel offsets in offset, scaled by radius and divided by sum.
// Built with TAPS 25 for two passes of a 3 x 3 kernel folded into one.
#ifndef TAPS
#define TAPS 9
#endif
uniform sampler2D src;
uniform float width;
uniform float height;
uniform float sum;
uniform float radius;
uniform float kernel[TAPS];
uniform vec2 offset[TAPS];
varying vec2 uv;

void main()
{
    vec2 texel = radius / vec2(width, height);
    vec3 acc = vec3(0.0);
    for (int i = 0; i < TAPS; i++)
        acc += kernel[i] * texture2D(src, uv + offset[i] * texel).rgb;
    gl_FragColor = vec4(acc / sum, 1.0);
}
