#version 120
// Hemisphere ambient occlusion from the depth buffer. View-space positions come back from linear
// depth, the normal from the nearer neighbours, and 16 kernel points around the normal are turned
// by a tiled noise vector; each point that lies behind the stored surface occludes.
uniform sampler2D depthTexture;
uniform sampler2D noiseTexture;
uniform vec2 size;
uniform float znear;
uniform float zfar;
uniform float kernelSize;  // hemisphere radius, as a fraction of zfar
uniform float scale;       // the noise image covers scale x scale pixels, then repeats (ideally 1 texel a pixel)
uniform float deltaSize;   // an occluder e beyond the kernel (fraction of zfar) counts 1 / (1 + deltaSize e^2)
varying vec2 uv;

// The effect gets no projection matrix: a 45 degree vertical field of view is assumed. It only
// shapes the normals and the kernel's footprint, not where occlusion appears.
const float TAN_HALF_FOV = 0.41421356;

const vec3 KERNEL[16] = vec3[16](
    vec3(-0.057, 0.005, 0.024), vec3(0.057, -0.033, 0.011), vec3(-0.048, 0.079, 0.023),
    vec3(0.034, -0.032, 0.068), vec3(-0.025, -0.064, 0.101), vec3(-0.053, 0.077, 0.092),
    vec3(0.034, 0.011, 0.199), vec3(-0.063, 0.199, 0.059), vec3(0.050, 0.259, 0.108),
    vec3(0.131, 0.111, 0.317), vec3(-0.032, -0.276, 0.049), vec3(0.225, -0.311, 0.104),
    vec3(0.346, -0.211, 0.197), vec3(-0.409, -0.339, 0.147), vec3(-0.195, -0.314, 0.680),
    vec3(0.407, 0.033, 0.660));

float linearDepth(vec2 p)
{
    float d = texture2D(depthTexture, p).r * 2.0 - 1.0;
    return 2.0 * znear * zfar / max(zfar + znear - d * (zfar - znear), 1e-6);
}

vec2 frustum()
{
    return vec2(size.x / size.y, 1.0) * TAN_HALF_FOV;
}

vec3 viewPosition(vec2 p)
{
    float z = linearDepth(p);
    return vec3((p * 2.0 - 1.0) * frustum() * z, -z);
}

vec2 project(vec3 v)
{
    return v.xy / (-v.z * frustum()) * 0.5 + 0.5;
}

// Of the two neighbours on an axis, the one nearer in depth: no normals bent across silhouettes.
vec3 tangent(vec3 p, vec2 step)
{
    vec3 a = viewPosition(uv + step) - p;
    vec3 b = p - viewPosition(uv - step);
    return abs(a.z) < abs(b.z) ? a : b;
}

void main()
{
    if (texture2D(depthTexture, uv).r >= 1.0) {
        gl_FragColor = vec4(1.0);
        return;
    }
    vec2 texel = 1.0 / size;
    vec3 p = viewPosition(uv);
    vec3 n = normalize(cross(tangent(p, vec2(texel.x, 0.0)), tangent(p, vec2(0.0, texel.y))));
    if (dot(n, p) > 0.0)
        n = -n;

    vec3 r = texture2D(noiseTexture, gl_FragCoord.xy / scale).rgb * 2.0 - 1.0;
    vec3 t = r - n * dot(r, n);
    if (dot(t, t) < 1e-4)
        t = cross(n, abs(n.x) < 0.9 ? vec3(1.0, 0.0, 0.0) : vec3(0.0, 1.0, 0.0));
    t = normalize(t);
    mat3 basis = mat3(t, cross(n, t), n);

    float radius = kernelSize * zfar;
    float occlusion = 0.0;
    for (int i = 0; i < 16; i++) {
        vec3 s = p + basis * KERNEL[i] * radius;
        vec2 q = project(s);
        float stored = linearDepth(clamp(q, vec2(0.0), vec2(1.0)));
        float dz = (-s.z - stored) / zfar;
        if (dz > 0.02 * kernelSize) {
            // Full weight within the kernel; a surface far in front falls off instead of outlining.
            float e = max(dz - kernelSize, 0.0);
            occlusion += 1.0 / (1.0 + deltaSize * e * e);
        }
    }
    // Squared: a half-open corner reads as a clear shadow, a lightly touched plane stays light.
    float open = 1.0 - occlusion / 16.0;
    gl_FragColor = vec4(vec3(open * open), 1.0);
}
