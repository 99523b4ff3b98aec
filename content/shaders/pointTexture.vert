#version 120
// Point sprite: position in xyz, size in w; the size is a world-space diameter at 800 pixels width,
// so the point shrinks with the eye distance and with the render scale of the target drawn into
// (texture unit 7's matrix, gfx/renderscale.h), times fill (1, or less for the fast quality's
// sprites cut to their drawn part: only points of at least 2 pixels; a smaller one stays one
// pixel whatever it is cut to). Clamped to the point-size range set by the owner.
uniform float fill;
varying float cut;  // the part of the image this point covers

void main()
{
    vec4 eye = gl_ModelViewMatrix * vec4(gl_Vertex.xyz, 1.0);
    gl_Position = gl_ProjectionMatrix * eye;
    float size = gl_Vertex.w * 225.0 * gl_ProjectionMatrix[1][1] / max(-eye.z, 0.01);
    size *= gl_TextureMatrix[7][0][0];
    cut = size >= 2.0 ? fill : 1.0;
    size *= cut;
    gl_PointSize = clamp(size, gl_Point.sizeMin, gl_Point.sizeMax);
    gl_FrontColor = gl_Color;
}
