#version 120
// Radial blur toward the screen point offset: each pixel averages the picture along the line to it,
// so bright areas streak away from that point.
uniform sampler2D unit0;
uniform vec2 offset;      // centre, in texture coordinates
uniform float strength;   // share of the way to the centre the taps span
uniform float shapeSize;  // weight of the farthest tap against the nearest
uniform float resolution; // taps: 8 per unit, at most 64
varying vec2 uv;

void main()
{
    int taps = int(clamp(resolution * 8.0, 1.0, 64.0));
    vec2 step = (uv - offset) * strength / float(taps);
    vec3 sum = vec3(0.0);
    float weights = 0.0;
    for (int i = 0; i < 64; i++) {
        if (i >= taps)
            break;
        float w = mix(1.0, shapeSize, float(i) / float(taps));
        sum += texture2D(unit0, uv - step * float(i)).rgb * w;
        weights += w;
    }
    gl_FragColor = vec4(sum / weights, 1.0);
}
