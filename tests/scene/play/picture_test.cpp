// The player's picture of the generated set, drawn in this process: the same frame gives the same
// pixels whatever was drawn before, the animation moves, and the shadows and each screen-space
// effect change the picture.
#include <gtest/gtest.h>

#include <vector>

#include "base/base.h"
#include "base/file.h"
#include "gl_window.h"
#include "gl/gl.h"
#include "gl/gl_load.h"
#include "scene/play/player.h"
#include "scene/scene_render.h"
#include "tl/tx.h"
#include "tm/txman.h"

namespace {

constexpr int W = 320, H = 180;

uint32_t loadTexture(const char *name, int kind)
{
    return TXMAN_LOAD(name, kind);
}

class Picture : public ::testing::Test {
protected:
    static _SNV_SCENE scene;
    static PLAYER player;
    static bool ready;

    static void SetUpTestSuite()
    {
        const char *args[] = {"picture_test"};
        SYS_BaseInit(nullptr, 1, args, nullptr);
        ready = SYS_FilePackOpen(ORV_SCENE_PACK) == 0 && glwin::open(W, H) && GLULOADLIB(GLU_LIBRARY_NAME) == 0 &&
                _SNV_LOAD(scene, "stage.snv") == 0;
        if (!ready)
            return;
        txInit(nullptr);
        txOptions(TXSETBYTEORDER, TXBGR);
        TXMAN_INIT();
        SNV_Upload(scene);
        SNV_LoadTextures(scene, loadTexture);
        SNV._SNV_ASPECT = float(W) / H;
        ready = PLAYER_Create(player, scene, W, H);
    }
    static void TearDownTestSuite()
    {
        // The window and the driver stay to the end, as in the effect tests.
        if (ready)
            PLAYER_Destroy(player);
        _SNV_FREEPARTICLES();
        SNV_ReleaseGpu(scene);
        TXMAN_RELEASE_ALL();
        SNV_Free(scene);
    }
    void SetUp() override { ASSERT_TRUE(ready) << "no GL window, pack or scene"; }

    std::vector<uint8_t> draw(float frame, PLAYER &with = player)
    {
        PLAYER_Draw(with, frame, W, H);
        std::vector<uint8_t> rgb(size_t(W) * H * 3);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        // Every state the renderer and the effects set is one GL takes.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "frame " << frame;
        return rgb;
    }
};
_SNV_SCENE Picture::scene{};
PLAYER Picture::player{};
bool Picture::ready = false;

TEST_F(Picture, SameFrameSamePixelsAndTheAnimationMoves)
{
    const std::vector<uint8_t> first = draw(300);
    draw(120);
    draw(599);
    EXPECT_EQ(draw(300), first) << "a frame depends on the frames drawn before it";
    EXPECT_NE(draw(301), first) << "the animation does not move";
    // Something of the set is in the picture, not only the background.
    int lit = 0;
    for (size_t i = 0; i < first.size(); i += 3)
        lit += first[i] + first[i + 1] + first[i + 2] > 200;
    EXPECT_GT(lit, W * H / 10);
}

TEST_F(Picture, ShadowsAndEachEffectChangeIt)
{
    const std::vector<uint8_t> plain = draw(200);
    player.SHADOWS = false;
    const std::vector<uint8_t> unshadowed = draw(200);
    player.SHADOWS = true;
    EXPECT_NE(unshadowed, plain) << "shadows change nothing";
    // Shadows only darken.
    long darker = 0, brighter = 0;
    for (size_t i = 0; i < plain.size(); i++) {
        darker += plain[i] < unshadowed[i];
        brighter += plain[i] > unshadowed[i];
    }
    EXPECT_GT(darker, 1000);
    EXPECT_EQ(brighter, 0);
    for (int fx = 0; fx < FX_COUNT; fx++) {
        ASSERT_TRUE(PLAYER_SetFx(player, fx, true)) << PLAYER_FxName(fx);
        EXPECT_NE(draw(200), plain) << PLAYER_FxName(fx) << " changes nothing";
        EXPECT_FALSE(PLAYER_SetFx(player, fx, false));
        EXPECT_EQ(draw(200), plain) << PLAYER_FxName(fx) << " stays after it is switched off";
    }
}

// The effects draw whole-picture quads, so a multisampled framebuffer for them changes no pixel: what
// it renders is resolved into their targets, colour and depth, the same.
TEST_F(Picture, EffectsThroughAMultisampledFramebufferGiveTheSamePicture)
{
    PLAYER multi{};
    ASSERT_TRUE(PLAYER_Create(multi, scene, W, H, 4));
    ASSERT_EQ(multi.FBO.SAMPLES, 4);
    for (int fx = 0; fx < FX_COUNT; fx++) {
        ASSERT_TRUE(PLAYER_SetFx(player, fx, true)) << PLAYER_FxName(fx);
        ASSERT_TRUE(PLAYER_SetFx(multi, fx, true)) << PLAYER_FxName(fx);
        EXPECT_EQ(draw(450, multi), draw(450)) << PLAYER_FxName(fx);
        PLAYER_SetFx(player, fx, false);
        PLAYER_SetFx(multi, fx, false);
    }
    for (int fx = 0; fx < FX_COUNT; fx++) {
        PLAYER_SetFx(player, fx, true);
        PLAYER_SetFx(multi, fx, true);
    }
    EXPECT_EQ(draw(450, multi), draw(450)) << "all four";
    for (int fx = 0; fx < FX_COUNT; fx++)
        PLAYER_SetFx(player, fx, false);
    PLAYER_Destroy(multi);
}

}  // namespace
