#version 120
// Bright pass: a small box average raised to uPower, scaled by uExposure, minus uDownSample.
uniform sampler2D src;
uniform vec2 uResolution;
uniform float uPower;
uniform float uExposure;
uniform float uDownSample;
varying vec2 uv;

void main()
{
    // Four taps half a texel off the centre: with linear filtering that averages a 3 x 3 area.
    vec2 h = 0.5 / uResolution;
    vec3 c = 0.25 * (texture2D(src, uv + vec2(-h.x, -h.y)).rgb
                   + texture2D(src, uv + vec2( h.x, -h.y)).rgb
                   + texture2D(src, uv + vec2(-h.x,  h.y)).rgb
                   + texture2D(src, uv + vec2( h.x,  h.y)).rgb);
    vec3 bright = max(pow(max(c, vec3(0.0)), vec3(uPower)) * uExposure - uDownSample, 0.0);
    gl_FragColor = vec4(bright, 1.0);
}
