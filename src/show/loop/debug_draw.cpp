/*
 * Draws the overlay lines from DEBUG_Compose in the small font: the clock line opaque, then the
 * bars blended additively. It then passes the frame's key to DEBUG_Keys.
 */
#include "show/loop/debug_overlay.h"
#include "show/loop/smallfont.h"

#include "gl/gl.h"

void DEBUG_Frame(int key)
{
    if (!SHOWDEBUG.FIS_DEBUG)
        return;
    static DEBUG_LINE lines[DEBUG_LINES];
    int n = DEBUG_Compose(lines);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, LOOP.MINIFONTTXT);
    glDisable(GL_BLEND);
    DRAWSMALLSTRING(lines[0].text, (float)lines[0].x, (float)lines[0].y, false);
    glEnable(GL_BLEND);
    // GL_ONE, GL_ONE adds each glyph's colour onto the picture, so the bars never darken it.
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    for (int i = 1; i < n; i++)
        DRAWSMALLSTRING(lines[i].text, (float)lines[i].x, (float)lines[i].y, false);
    DEBUG_Keys(key);
}
