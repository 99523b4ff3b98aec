#version 120
// Horizontal five-tap binomial blur; the program is given the height, so the step is uBlurSize / uHeight.
uniform sampler2D src;
uniform float uHeight;
uniform float uBlurSize;
varying vec2 uv;

void main()
{
    vec2 d = vec2(uBlurSize / uHeight, 0.0);
    vec3 c = 0.375 * texture2D(src, uv).rgb
           + 0.25 * (texture2D(src, uv - d).rgb + texture2D(src, uv + d).rgb)
           + 0.0625 * (texture2D(src, uv - 2.0 * d).rgb + texture2D(src, uv + 2.0 * d).rgb);
    gl_FragColor = vec4(c, 1.0);
}
