#version 120
// Textures each sprite with the image on unit 0; the alpha comes from the image for the alpha test.
uniform sampler2D sprite;

void main()
{
    gl_FragColor = texture2D(sprite, gl_PointCoord) * gl_Color;
}
