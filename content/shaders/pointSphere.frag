#version 120
// Shades each sprite as a lit sphere; outside the disc the fragment is dropped.
uniform vec3 uLightDir;

void main()
{
    vec2 p = gl_PointCoord * 2.0 - 1.0;
    p.y = -p.y;
    float r2 = dot(p, p);
    if (r2 > 1.0)
        discard;
    vec3 n = vec3(p, sqrt(1.0 - r2));
    float diffuse = max(dot(n, normalize(uLightDir)), 0.0);
    gl_FragColor = vec4(gl_Color.rgb * (0.15 + 0.85 * diffuse), gl_Color.a);
}
