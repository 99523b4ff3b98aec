#version 120
// Coloured glow: seven horizontal taps of the blurred bright pass, each tinted by its own colour.
uniform sampler2D uOrigTexture;
uniform sampler2D uBlurexture;
uniform vec3 uColor[7];
uniform float width;
uniform float radius;
uniform float sum;
uniform float strength;
varying vec2 uv;

void main()
{
    vec3 orig = texture2D(uOrigTexture, uv).rgb;
    float dx = radius / width;
    vec3 streak = vec3(0.0);
    for (int i = 0; i < 7; i++)
        streak += uColor[i] * texture2D(uBlurexture, uv + vec2(float(i - 3) * dx, 0.0)).rgb;
    gl_FragColor = vec4(orig + strength * streak / sum, 1.0);
}
