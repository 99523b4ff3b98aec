#version 120
// One direction of a Gaussian blur: the centre texel and PAIRS pairs of linear fetches, each fetch
// placed between two neighbouring texels so that it weighs both as the kernel does. The program sets
// PAIRS (a constant count lets the compiler unroll the loop); unused pairs have zero weight.
#ifndef PAIRS
#define PAIRS 4
#endif
uniform sampler2D src;
uniform vec2 uStep;  // one texel along the blur's direction, in texture coordinates
uniform float uWeight[PAIRS + 1];
uniform float uOffset[PAIRS + 1];
varying vec2 uv;

void main()
{
    vec3 c = uWeight[0] * texture2D(src, uv).rgb;
    for (int i = 1; i <= PAIRS; i++) {
        vec2 d = uOffset[i] * uStep;
        c += uWeight[i] * (texture2D(src, uv - d).rgb + texture2D(src, uv + d).rgb);
    }
    gl_FragColor = vec4(c, 1.0);
}
