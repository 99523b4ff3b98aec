#version 120
// Full-screen pass drawn with positions only: the texture coordinates follow from them.
varying vec2 uv;

void main()
{
    gl_Position = vec4(gl_Vertex.xy, 0.0, 1.0);
    uv = gl_Vertex.xy * 0.5 + 0.5;
}
