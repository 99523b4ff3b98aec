#version 120
// Copies the texture on unit 0 (the sampler is never set, so it reads unit 0).
uniform sampler2D tex;
varying vec2 uv;

void main()
{
    gl_FragColor = texture2D(tex, uv);
}
