#include "show/render/quality.h"

#include "base/log.h"
#include "base/switches.h"
#include "gl/gl.h"
#include "gfx/quality.h"

#include <cstdio>

int SHOW_QualitySwitch(void)
{
    if (!SYS_CfgGet("quality", SYS_CFG_PRESENT))
        return 0;
    GfxQuality q;
    const char *value = SYS_CfgGetStr("quality");
    if (gfxQualityParse(value, &q))
        return 0;
    std::fprintf(stderr, "-quality takes full or fast, not \"%s\"\n", value ? value : "");
    return 2;
}

void SHOW_ChooseQuality(void)
{
    GfxQuality q;
    const char *why;
    if (gfxQualityParse(SYS_CfgGetStr("quality"), &q)) {
        why = "-quality";
    } else {
        q = gfxQualityForRenderer((const char *)glGetString(GL_RENDERER), &why);
        if (!why)
            why = "hardware renderer";
    }
    gfxSetQuality(q);
    SYS_DbgPrintf(1, "[gfx] effects quality %s (%s)\n", gfxQualityName(q), why);
}
