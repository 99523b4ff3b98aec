#version 120
// Full-screen pass drawn with texture coordinates; positions are already in clip space.
varying vec2 uv;

void main()
{
    gl_Position = vec4(gl_Vertex.xy, 0.0, 1.0);
    uv = gl_MultiTexCoord0.xy;
}
