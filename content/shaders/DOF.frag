#version 120
// Depth of field: the sharp and the blurred picture blended by a circle of confusion that grows
// with the distance from the focus plane.
uniform sampler2D textureSharp;
uniform sampler2D textureBlur;
uniform sampler2D textureDepth;
uniform float znear;
uniform float zfar;
uniform float focus;  // depth in focus, 0 at znear to 1 at zfar
uniform float range;  // blur reaches full strength 1 / range away from the focus
varying vec2 uv;

void main()
{
    float d = texture2D(textureDepth, uv).r * 2.0 - 1.0;
    float z = 2.0 * znear * zfar / max(zfar + znear - d * (zfar - znear), 1e-6);
    float depth = (z - znear) / max(zfar - znear, 1e-6);
    float coc = clamp(abs(depth - focus) * range, 0.0, 1.0);
    gl_FragColor = mix(texture2D(textureSharp, uv), texture2D(textureBlur, uv), coc);
}
