#version 120
// Coloured glow: seven horizontal taps of the blurred bright pass, each tinted by its own colour.
// The fast quality builds two more programs from this file: MASS_STREAK draws the streak divided by
// sum into a float target of the blur's reduced size (unit 1: the blur), MASS_JOIN adds that
// (unit 1) to the picture. The streak is as smooth as the blur it is made of, so drawing it small
// and reading it back with linear filtering changes little.
uniform sampler2D uOrigTexture;
uniform sampler2D uBlurexture;
uniform vec3 uColor[7];
uniform float width;
uniform float radius;
uniform float sum;
uniform float strength;
varying vec2 uv;

vec3 streak()
{
    float dx = radius / width;
    vec3 acc = vec3(0.0);
    for (int i = 0; i < 7; i++)
        acc += uColor[i] * texture2D(uBlurexture, uv + vec2(float(i - 3) * dx, 0.0)).rgb;
    return acc;
}

void main()
{
#if defined(MASS_STREAK)
    gl_FragColor = vec4(streak() / sum, 1.0);
#elif defined(MASS_JOIN)
    gl_FragColor = vec4(texture2D(uOrigTexture, uv).rgb + strength * texture2D(uBlurexture, uv).rgb, 1.0);
#else
    gl_FragColor = vec4(texture2D(uOrigTexture, uv).rgb + strength * streak() / sum, 1.0);
#endif
}
