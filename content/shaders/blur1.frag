#version 120
// Horizontal Gaussian: SIZE is the standard deviation as a share of the picture's width; 13 taps
// cover +-3 of it.
uniform sampler2D src;
uniform float SIZE;
varying vec2 uv;

void main()
{
    vec3 sum = vec3(0.0);
    float weights = 0.0;
    for (int k = -6; k <= 6; k++) {
        float s = 0.5 * float(k);
        float w = exp(-0.5 * s * s);
        sum += texture2D(src, uv + vec2(s * SIZE, 0.0)).rgb * w;
        weights += w;
    }
    gl_FragColor = vec4(sum / weights, 1.0);
}
