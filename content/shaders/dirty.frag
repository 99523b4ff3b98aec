#version 120
// Lens dirt: the blurred bright pass blooms over the scene, stronger where the dirt image is bright.
// With SHARPENED the scene is the clamped result of a nine-tap filter's last pass over uOrigTexture,
// drawn here instead of by the pass.
uniform sampler2D uOrigTexture;
uniform sampler2D uBlurexture;
uniform sampler2D uDirtyexture;
uniform float uDirtiness;
varying vec2 uv;
varying vec2 screen;

#ifdef SHARPENED
uniform float kernel[9];
uniform vec2 offset[9];
uniform vec2 texel;  // the filter's radius in texture coordinates
uniform float sum;

vec3 scene()
{
    vec3 acc = vec3(0.0);
    for (int i = 0; i < 9; i++)
        acc += kernel[i] * texture2D(uOrigTexture, uv + offset[i] * texel).rgb;
    return clamp(acc / sum, 0.0, 1.0);
}
#else
vec3 scene()
{
    return texture2D(uOrigTexture, uv).rgb;
}
#endif

void main()
{
    vec3 orig = scene();
    vec3 glow = texture2D(uBlurexture, uv).rgb;
    // The dirt image has its top row at t = 0; flip so it is upright on screen.
    vec3 dirt = texture2D(uDirtyexture, vec2(screen.x, 1.0 - screen.y)).rgb;
    vec3 bloom = glow * (0.3 + dirt * uDirtiness * 0.35);
    // Screen blend: the bloom brightens without clipping to white at high dirtiness.
    gl_FragColor = vec4(orig + clamp(bloom, 0.0, 1.0) * (1.0 - orig), 1.0);
}
