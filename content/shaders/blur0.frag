#version 120
// Vertical Gaussian: SIZE is the standard deviation as a share of the picture's width, as in the
// horizontal pass, so blurs stay round on wide pictures; 13 taps cover +-3 of it.
uniform sampler2D src;
uniform float SIZE;
varying vec2 uv;

void main()
{
    float size = SIZE * dFdy(uv.y) / dFdx(uv.x);
    vec3 sum = vec3(0.0);
    float weights = 0.0;
    for (int k = -6; k <= 6; k++) {
        float s = 0.5 * float(k);
        float w = exp(-0.5 * s * s);
        sum += texture2D(src, uv + vec2(0.0, s * size)).rgb * w;
        weights += w;
    }
    gl_FragColor = vec4(sum / weights, 1.0);
}
