#version 120
// The bright pass of exposure.frag for a target uBlock times smaller than the source (1 or 2 along
// each axis): every source pixel of the block through the curve, as the full-size pass draws it
// (3 x 3 tent, clamped as the target stores it), then averaged. Neighbouring pixels share the linear
// fetches at their corners.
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

void main()
{
    vec2 t = 1.0 / uResolution;
    int nx = int(uBlock.x + 0.5), ny = int(uBlock.y + 0.5);
    vec3 corner[9];
    for (int j = 0; j <= ny; j++)
        for (int i = 0; i <= nx; i++)
            corner[j * 3 + i] = texture2D(src, uv + (vec2(i, j) - 0.5 * uBlock) * t).rgb;
    vec3 sum = vec3(0.0);
    for (int j = 0; j < ny; j++)
        for (int i = 0; i < nx; i++) {
            int k = j * 3 + i;
            sum += bright(0.25 * (corner[k] + corner[k + 1] + corner[k + 3] + corner[k + 4]));
        }
    gl_FragColor = vec4(sum / (uBlock.x * uBlock.y), 1.0);
}
