#version 120
// The bright pass of exposure.frag for a target uBlock times smaller than the source (1 or 2 along
// each axis): every source pixel of the block through the curve, as the full-size pass draws it
// (3 x 3 tent, clamped as the target stores it), then averaged. Neighbouring pixels share the linear
// fetches at their corners. Straight-line code: a block of 1 still fetches the unused corners.
// With SHARPENED, src is the target a nine-tap filter's last pass would read, and every pixel of the
// block is that pass's clamped result, through the curve without the tent (which would need the
// filter at 16 points), so that the pass itself is left out.
uniform sampler2D src;
uniform vec2 uResolution;
uniform float uPower;
uniform float uExposure;
uniform float uDownSample;
uniform vec2 uBlock;
varying vec2 uv;

vec3 bright(vec3 c)
{
    return clamp(pow(max(c, vec3(0.0)), vec3(uPower)) * uExposure - uDownSample, 0.0, 1.0);
}

#ifdef SHARPENED
uniform float kernel[9];
uniform vec2 offset[9];
uniform vec2 texel;  // the filter's radius in texture coordinates
uniform float sum;

vec3 sharpened(vec2 p)
{
    vec3 acc = vec3(0.0);
    for (int i = 0; i < 9; i++)
        acc += kernel[i] * texture2D(src, p + offset[i] * texel).rgb;
    return clamp(acc / sum, 0.0, 1.0);
}

void main()
{
    float wx = uBlock.x > 1.5 ? 1.0 : 0.0, wy = uBlock.y > 1.5 ? 1.0 : 0.0;
    vec2 t = 1.0 / uResolution, p = uv - 0.5 * vec2(wx, wy) * t;  // the block's first pixel
    vec3 total = bright(sharpened(p)) + wx * bright(sharpened(p + vec2(t.x, 0.0)))
             + wy * bright(sharpened(p + vec2(0.0, t.y))) + wx * wy * bright(sharpened(p + t));
    gl_FragColor = vec4(total / ((1.0 + wx) * (1.0 + wy)), 1.0);
}
#else
vec3 corner(float i, float j)
{
    return texture2D(src, uv + (vec2(i, j) - 0.5 * uBlock) / uResolution).rgb;
}

void main()
{
    vec3 c00 = corner(0.0, 0.0), c10 = corner(1.0, 0.0), c20 = corner(2.0, 0.0);
    vec3 c01 = corner(0.0, 1.0), c11 = corner(1.0, 1.0), c21 = corner(2.0, 1.0);
    vec3 c02 = corner(0.0, 2.0), c12 = corner(1.0, 2.0), c22 = corner(2.0, 2.0);
    // Weights of the second column and row of pixels: none in a block of 1.
    float wx = uBlock.x > 1.5 ? 1.0 : 0.0, wy = uBlock.y > 1.5 ? 1.0 : 0.0;
    vec3 sum = bright(0.25 * (c00 + c10 + c01 + c11)) + wx * bright(0.25 * (c10 + c20 + c11 + c21))
             + wy * bright(0.25 * (c01 + c11 + c02 + c12)) + wx * wy * bright(0.25 * (c11 + c21 + c12 + c22));
    gl_FragColor = vec4(sum / ((1.0 + wx) * (1.0 + wy)), 1.0);
}
#endif
