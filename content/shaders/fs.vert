#version 120
// Full-screen pass: the quad comes as (+-1, +-1) positions whatever the matrices are. uv is the
// position in the source targets, of which the render scale (texture unit 7's matrix) is drawn;
// screen is the position in the picture, 0 to 1.
varying vec2 uv;
varying vec2 screen;

void main()
{
    gl_Position = vec4(gl_Vertex.xy, 0.0, 1.0);
    screen = gl_Vertex.xy * 0.5 + 0.5;
    uv = (gl_TextureMatrix[7] * vec4(screen, 0.0, 1.0)).xy;
}
