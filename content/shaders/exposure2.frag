#version 120
// Bright pass into a target that may be smaller than the picture: the average over the pixel's
// footprint, raised to uPower, scaled by uExposure, less the threshold uDownSample.
uniform sampler2D src;
uniform vec2 uResolution;
uniform float uPower;
uniform float uExposure;
uniform float uDownSample;
varying vec2 uv;

void main()
{
    // A quarter of the footprint out on each axis, at least half a source texel.
    vec2 h = max(0.25 * vec2(dFdx(uv.x), dFdy(uv.y)), 0.5 / uResolution);
    vec3 c = 0.25 * (texture2D(src, uv + vec2(-h.x, -h.y)).rgb + texture2D(src, uv + vec2(h.x, -h.y)).rgb
                   + texture2D(src, uv + vec2(-h.x, h.y)).rgb + texture2D(src, uv + vec2(h.x, h.y)).rgb);
    vec3 bright = max(pow(max(c, vec3(0.0)), vec3(uPower)) * uExposure - uDownSample, 0.0);
    gl_FragColor = vec4(bright, 1.0);
}
