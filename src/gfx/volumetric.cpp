/*
 * Builds a radial-blur shader program with fixed unit, strength, shape size and resolution
 * uniforms, and keeps the location of its "offset" uniform. RENDER later draws a render target's
 * colour texture through that program on a full-screen quad. CREATE must succeed before RENDER,
 * because RENDER writes to the cached location.
 */
#include "gfx/volumetric.h"

#include "gfx/fsquad.h"
#include "gfx/glapi.h"
#include "gfx/rendertarget.h"

bool VolumetricEffectObject::CREATE()
{
    ShaderProgramObject &p = RADIALBLUR;
    if (!p.CREATE(nullptr, "radialBlur.vert", "", "radialBlur.frag"))
        return false;
    OFFSETX = OFFSETY = 0.5f;
    p.BIND();
    bool ok = p.SETUNIFORM1I("unit0", 0) >= 0;
    ok = p.SETUNIFORM1F("strength", 0.5f) >= 0 && ok;
    ok = p.SETUNIFORM1F("shapeSize", 0.5f) >= 0 && ok;
    ok = p.SETUNIFORM1F("resolution", 5) >= 0 && ok;
    // The value SETUNIFORM2F returns is kept as the uniform's location, and RENDER writes the
    // centre to it.
    OFFSETLOCATION = p.SETUNIFORM2F("offset", OFFSETX, OFFSETY);
    p.UNBIND();
    return ok && OFFSETLOCATION >= 0;
}

void VolumetricEffectObject::DESTROY()
{
    RADIALBLUR.DESTROY();
}

void VolumetricEffectObject::SETOFFSET(float X, float Y)
{
    OFFSETX = X;
    OFFSETY = Y;
}

void VolumetricEffectObject::RENDER(RenderTargetObject &RTBLUR)
{
    RTBLUR.COLOR.BIND(GL_TEXTURE0_ARB);
    RADIALBLUR.BIND();
    // SETOFFSET only stores the centre, so it reaches the shader here, on every draw, while the
    // program is bound.
    glUniform2fARB(OFFSETLOCATION, OFFSETX, OFFSETY);
    RENDERFULLSCREENQUADMINIMAL();
    RADIALBLUR.UNBIND();
    RTBLUR.COLOR.UNBIND();
}
