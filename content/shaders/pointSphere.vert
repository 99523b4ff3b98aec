#version 120
// Point sprite: position in xyz, size in w; the size is a world-space diameter at 800 pixels width,
// so the point shrinks with the eye distance, and with the render scale of the target drawn into
// (texture unit 7's matrix, gfx/renderscale.h). Clamped to the point-size range set by the owner.
void main()
{
    vec4 eye = gl_ModelViewMatrix * vec4(gl_Vertex.xyz, 1.0);
    gl_Position = gl_ProjectionMatrix * eye;
    float size = gl_Vertex.w * 225.0 * gl_ProjectionMatrix[1][1] / max(-eye.z, 0.01);
    size *= gl_TextureMatrix[7][0][0];
    gl_PointSize = clamp(size, gl_Point.sizeMin, gl_Point.sizeMax);
    gl_FrontColor = gl_Color;
}
