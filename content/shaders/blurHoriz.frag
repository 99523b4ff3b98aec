#version 120
// Horizontal binomial blur; the program is given the height, so the step is uBlurSize / uHeight.
uniform sampler2D src;
uniform float uHeight;
uniform float uBlurSize;
varying vec2 uv;

void main()
{
    vec2 d = vec2(uBlurSize / uHeight, 0.0);
    // Binomial 1-4-6-4-1 in three fetches: each outer pair of taps is one linear fetch at their
    // weighted centre, 1.2 steps out.
    vec3 c = 0.375 * texture2D(src, uv).rgb
           + 0.3125 * (texture2D(src, uv - 1.2 * d).rgb + texture2D(src, uv + 1.2 * d).rgb);
    gl_FragColor = vec4(c, 1.0);
}
