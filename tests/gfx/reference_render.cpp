// Draws the lit room through each screen-space effect and writes one PNG per effect into the
// folder given, for looking at by eye: source.png, ssao.png, dof.png, glow.png, radial.png.
// Run under an X server: gfx_reference_render DIR
#include "effect_scenes.h"
#include "gl_harness.h"

#include "gfx/dof.h"
#include "gfx/framebuffer.h"
#include "gfx/glapi.h"
#include "gfx/gloweffect.h"
#include "gfx/rendertarget.h"
#include "gfx/ssao.h"
#include "gfx/volumetric.h"
#include "tl/tx.h"

#include <cstdio>
#include <string>

namespace {

constexpr int W = 640, H = 360;

bool save(const std::string &path, const std::vector<Rgba> &bottomFirst)
{
    std::vector<uint8_t> rgb;
    for (int y = H - 1; y >= 0; y--)
        for (int x = 0; x < W; x++) {
            const Rgba &c = bottomFirst[static_cast<size_t>(y) * W + x];
            rgb.insert(rgb.end(), {static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b)});
        }
    bool ok = txSavePNG(path.c_str(), W, H, rgb.data(), 9) == 0;
    std::printf("%s %s\n", ok ? "wrote" : "could not write", path.c_str());
    return ok;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    if (!gltest::open(W, H))
        return 1;
    scenes::provideNoise();
    FrameBufferObject fbo{};
    RenderTargetObject room{};
    SSAOEffectObject ssao{};
    DOFEffectObject dof{};
    GlowEffectObject glow{};
    VolumetricEffectObject rays{};
    if (!fbo.CREATE(W, H, 4) || !room.CREATE(W, H) || !ssao.CREATE(scenes::kNear, scenes::kFar, W, H) ||
        !dof.CREATE(scenes::kNear, scenes::kFar, W, H) || !glow.CREATE(W, H, 2) || !rays.CREATE()) {
        std::fprintf(stderr, "effect creation failed\n");
        return 1;
    }
    fbo.BIND(room);
    scenes::roomProjection(W, H);
    scenes::drawRoom();
    fbo.UNBIND(room);
    bool ok = save(dir + "/source.png", gltest::texels(room.COLOR.ID, W, H));

    ssao.RENDER(fbo, room);
    ok = save(dir + "/ssao.png", gltest::texels(ssao.RT.COLOR.ID, W, H)) && ok;

    // In focus: the box, 8.5 units away; the room is shallow against the far plane, so a steep range.
    dof.SETFOCUS((8.5f - scenes::kNear) / (scenes::kFar - scenes::kNear));
    dof.SETRANGE(25);
    dof.SETSIZE0(0.008f);
    dof.SETSIZE1(0.008f);
    dof.RENDER(fbo, room);
    ok = save(dir + "/dof.png", gltest::texels(dof.RT.COLOR.ID, W, H)) && ok;

    // Only the lamp passes the bright pass at this exposure; the lit walls stay below its threshold.
    glow.SETEXPOSURE(2);
    glViewport(0, 0, W, H);
    glow.RENDER(fbo, room.COLOR);
    ok = save(dir + "/glow.png", gltest::readRect(0, 0, W, H)) && ok;

    // Rays from the lamp on the back wall.
    int lx = 0, ly = 0;
    scenes::roomPixel(-2.7f, 2.7f, -12, W, H, &lx, &ly);
    rays.SETOFFSET(static_cast<float>(lx) / W, static_cast<float>(ly) / H);
    glClear(GL_COLOR_BUFFER_BIT);
    rays.RENDER(room);
    ok = save(dir + "/radial.png", gltest::readRect(0, 0, W, H)) && ok;
    gltest::close();
    return ok ? 0 : 1;
}
