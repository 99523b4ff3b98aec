#version 120
// Depth of field with bokeh highlights. Colour on unit 0, window depth on unit 1.
// Built twice: with PENTAGON_APERTURE the taps are weighted by the pentagon's edges; without it
// the loop has no per-tap branch or trigonometry (software rasterisers run both sides of a branch).
uniform sampler2D renderTex;
uniform sampler2D depthTex;
uniform float width;
uniform float height;
uniform float znear;
uniform float zfar;

uniform float focalDepth;   // distance in focus (world units)
uniform float ndofstart;    // near blur starts this far in front of the focus
uniform float ndofdist;     // ... and reaches full strength over this distance
uniform float fdofstart;    // far blur starts this far behind the focus
uniform float fdofdist;
uniform bool showFocus;     // tints the sharp area instead of hiding it
uniform int samples;        // taps on the first ring; ring i has i * samples
uniform int rings;
uniform float threshold;    // luminance above which taps become highlights
uniform float gain;         // highlight strength
uniform float bias;         // weight of the disc edge against its centre
uniform float fringe;       // chromatic offset, in blur radii
uniform bool noise;         // jitters the taps to break up banding
uniform float namount;
uniform bool vignetting;
uniform float vignout;
uniform float vignin;
uniform float vignfade;
uniform float maxblur;      // blur radius in pixels at full strength
#ifdef PENTAGON_APERTURE
uniform bool pentagon;      // five-sided aperture (this program is only chosen with it on)
uniform float feather;      // softness of the pentagon edges
#endif

varying vec2 uv;

const float PI = 3.14159265;

float linearDepth(vec2 p)
{
    float d = texture2D(depthTex, p).r * 2.0 - 1.0;
    return 2.0 * znear * zfar / max(zfar + znear - d * (zfar - znear), 1e-6);
}

float blurAmount(float z)
{
    float far = (z - focalDepth - fdofstart) / max(fdofdist, 1e-4);
    float near = (focalDepth - ndofstart - z) / max(ndofdist, 1e-4);
    return clamp(max(far, near), 0.0, 1.0);
}

#ifdef PENTAGON_APERTURE
// Inside-ness of a regular pentagon for a tap at angle a on the unit ring, softened by feather.
float pentagonWeight(float a, float r)
{
    float sector = 2.0 * PI / 5.0;
    float m = mod(a, sector) - 0.5 * sector;
    float edge = cos(0.5 * sector) / cos(m);
    return clamp((edge - r) / max(feather, 1e-3) + 0.5, 0.0, 1.0);
}
#endif

// A tap's colour with its highlight boost, c + c * max((lum - threshold) * gain, 0) * blur, as one
// factor: gb is gain * blur, tgb threshold * gain * blur.
vec3 highlight(vec3 c, float gb, float tgb)
{
    return c * (1.0 + max(dot(c, vec3(0.299, 0.587, 0.114)) * gb - tgb, 0.0));
}

float hash(vec2 p)
{
    return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453);
}

void main()
{
    vec2 texel = vec2(1.0 / width, 1.0 / height);
    float blur = blurAmount(linearDepth(uv));
    vec2 radius = texel * blur * maxblur;

    // Chromatic fringe on the centre: red and blue pulled apart along the blur radius.
    // Without a fringe the three reads are one (most of the picture is sharp).
    vec2 fr = radius * fringe;
    vec3 col;
    if (fr == vec2(0.0))
        col = texture2D(renderTex, uv).rgb;
    else
        col = vec3(texture2D(renderTex, uv + vec2(0.0, fr.y)).r,
                   texture2D(renderTex, uv + vec2(-0.866 * fr.x, -0.5 * fr.y)).g,
                   texture2D(renderTex, uv + vec2(0.866 * fr.x, -0.5 * fr.y)).b);

    // Sub-pixel blur cannot show: skip the disc there (most of the sharp picture).
    float radiusPx = blur * maxblur;
    if (radiusPx >= 0.5) {
        // No more rings than pixels of radius: extra rings would only resample the same texels.
        int nrings = int(min(float(rings), ceil(radiusPx)));
        float jitter = noise ? (hash(uv * vec2(width, height)) - 0.5) * namount : 0.0;
        float a0 = jitter * 2.0 * PI;
        vec2 dir0 = vec2(cos(a0), sin(a0));
        vec2 centre = uv + jitter * texel;
        float gb = gain * blur, tgb = threshold * gain * blur;
        vec3 acc = col;
        float wsum = 1.0;
        for (int i = 1; i <= nrings; i++) {
            float r = float(i) / float(nrings);
            int taps = i * samples;
            // Walk the ring by rotating one vector: no trigonometry per tap.
            float da = 2.0 * PI / float(taps);
            vec2 rot = vec2(cos(da), sin(da));
            vec2 dir = dir0;
            vec2 ring = r * radius;
            float w = mix(1.0, r, bias);
#ifdef PENTAGON_APERTURE
            for (int j = 0; j < taps; j++) {
                float wt = pentagon ? w * pentagonWeight(a0 + float(j) * da, r) : w;
                acc += highlight(texture2D(renderTex, centre + dir * ring).rgb, gb, tgb) * wt;
                wsum += wt;
                dir = vec2(dir.x * rot.x - dir.y * rot.y, dir.x * rot.y + dir.y * rot.x);
            }
#else
            vec3 sum = vec3(0.0);
            for (int j = 0; j < taps; j++) {
                sum += highlight(texture2D(renderTex, centre + dir * ring).rgb, gb, tgb);
                dir = vec2(dir.x * rot.x - dir.y * rot.y, dir.x * rot.y + dir.y * rot.x);
            }
            acc += sum * w;
            wsum += w * float(taps);
#endif
        }
        col = acc / wsum;
    }

    if (showFocus) {
        // In focus turns yellow, fully blurred stays as is.
        col = mix(col, vec3(1.0, 1.0, 0.0), 0.5 * (1.0 - blur));
    }

    if (vignetting) {
        float d = distance(uv, vec2(0.5)) * 1.41421356;
        float fade = vignfade / (vignfade + 30.0);
        col *= 1.0 - fade * smoothstep(vignin, max(vignout, vignin + 1e-3), d);
    }

    gl_FragColor = vec4(col, 1.0);
}
