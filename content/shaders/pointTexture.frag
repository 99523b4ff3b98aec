#version 120
// Textures each sprite with the image on unit 0; the alpha comes from the image for the alpha test.
// With CUT_SPRITE the point covers only the middle part cut of the image (the fast quality: the part
// the alpha test keeps), so the same picture costs fewer fragments.
uniform sampler2D sprite;
varying float cut;

void main()
{
#ifdef CUT_SPRITE
    gl_FragColor = texture2D(sprite, 0.5 + (gl_PointCoord - 0.5) * cut) * gl_Color;
#else
    gl_FragColor = texture2D(sprite, gl_PointCoord) * gl_Color;
#endif
}
