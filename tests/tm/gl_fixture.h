// The texture tests' GL context: one small window for a whole suite, with the GL and GLU libraries and
// the extension entry points loaded as the show loads them.
#pragma once

#include <gtest/gtest.h>

#include "gl/gl_load.h"
#include "gl/glu.h"
#include "img_env.h"
#include "wm/wm.h"

class TmGlTest : public ImgTest {
public:
    static inline wmHANDLE win;
    static void SetUpTestSuite()
    {
        ASSERT_EQ(wmInit(), 0);
        ASSERT_EQ(GLLOADLIB(GL_LIBRARY_NAME), 0);
        ASSERT_EQ(GLULOADLIB(GLU_LIBRARY_NAME), 0);
        win = wmCreateWindow(0, 0, 64, 64);
        ASSERT_NE(win, nullptr);
        ASSERT_EQ(wmShowWindow(win), 0);
        wmActiveGLPlane(win);
        GLINITEXT();
    }
    static void TearDownTestSuite()
    {
        wmDestroyWindow(win);
        GLUUNLOADLIB();
        GLUNLOADLIB();
        wmDone();
    }
};
