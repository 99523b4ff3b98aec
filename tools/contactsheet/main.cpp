// Composes every generated picture and previews of the three meshes into one PNG for review.
#include <algorithm>
#include <cstdio>
#include <string>

#include "common/fileio.h"
#include "common/mesh.h"
#include "common/paint.h"
#include "common/text.h"
#include "render.h"

using namespace orvtool;

namespace {
// Set once from argv[1] in main; load and loadMesh read it, so they can only run after that.
std::string g_dir;
// Four 512-pixel columns; tiles drawn 508 wide leave a 4-pixel gutter.
const int W = 2048;

Image load(const char *name)
{
    Image img;
    std::string err;
    if (!readImageFile(joinPath(g_dir, name), img, err))
        die(std::string("contactsheet: ") + name + ": " + err);
    return img;
}

void label(Canvas &c, int x, int y, const std::string &text)
{
    TextStyle st;
    st.height = 15;
    Mask m = textRender(text, st);
    paintMask(c, m, x, y, 0.85f, 0.9f, 0.95f, 1);
}

// Transparent images are shown over a checkerboard.
void checker(Canvas &c, int x, int y, int w, int h)
{
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            // Squares 16 pixels wide alternate shade; i = 20, j = 5 gives 1 + 0 = 1, the lighter
            // 0.22.
            float v = ((i / 16 + j / 16) & 1) ? 0.22f : 0.14f;
            float *p = c.px(x + i, y + j);
            p[0] = p[1] = p[2] = v;
        }
}

void tile(Canvas &c, const char *name, int x, int y, int w, int h, bool transparent = false)
{
    if (transparent)
        checker(c, x, y, w, h);
    paintImage(c, load(name), x, y, w, h);
    // Labels sit 19 pixels above the tile, inside the 30-pixel gaps left between rows.
    label(c, x + 4, y - 19, name);
}

Mesh loadMesh(const char *base)
{
    Mesh m;
    std::string err;
    if (!readMesh(g_dir, base, m, err))
        die("contactsheet: " + err);
    // Recentring matters because the renderer projects the origin to the middle of its image.
    centerGeometry(m.v.data(), m.vertices());
    return m;
}
}  // namespace

int main(int argc, char **argv)
{
    if (argc != 4)
        die("usage: contactsheet <contentdir> <font> <out.png>");
    g_dir = argv[1];
    textOpen(argv[2]);
    // Height 2450 holds every row: y runs 24, 182, 980, 1518, 2122, and the ninth greets row ends
    // at 2122 + 8 * 36 + 32 = 2442.
    Canvas c = makeCanvas(W, 2450, 0.06f, 0.06f, 0.08f, 1);

    int y = 24;  // portraits at 4x
    const char *portraits[] = {"ebi.tga", "quon.tga", "zul.tga", "title.tga"};
    for (int i = 0; i < 4; ++i)
        tile(c, portraits[i], i * 512, y, 508, 128);

    // Cross layout: +Y above, then -X, +Z, +X, -Z side by side, -Y below, three faces tall in all.
    y += 128 + 30;  // sky box as an unfolded cross, chrome, sprite
    const int F = 256;
    tile(c, "skyboxposy.tga", F, y, F, F);
    tile(c, "skyboxnegx.tga", 0, y + F, F, F);
    tile(c, "skyboxposz.tga", F, y + F, F, F);
    tile(c, "skyboxposx.tga", 2 * F, y + F, F, F);
    tile(c, "skyboxnegz.tga", 3 * F, y + F, F, F);
    tile(c, "skyboxnegy.tga", F, y + 2 * F, F, F);
    tile(c, "chrome.tga", 1040, y, 740, 740);
    tile(c, "envflare.tga", 1792, y, 256, 256, true);

    y += 3 * F + 30;  // logo and meshes
    tile(c, "brenlow.tga", 0, y, 508, 508, true);
    Image skull = renderMesh(loadMesh("0000_Box01"), 508, 35, 12);
    Image knot = renderMesh(loadMesh("0000_Torus Knot001"), 508, 20, 35);
    Image box = renderPoints(loadMesh("0001_Box001"), 508, 30, 25);
    paintImage(c, skull, 512, y, 508, 508);
    label(c, 516, y - 19, "0000_Box01 (skull)");
    paintImage(c, knot, 1024, y, 508, 508);
    label(c, 1028, y - 19, "0000_Torus Knot001");
    paintImage(c, box, 1536, y, 508, 508);
    label(c, 1540, y - 19, "0001_Box001 (vertices, shade)");

    y += 508 + 30;  // lens dirt as stored and with its levels raised
    tile(c, "dirt4.png", 0, y, 1020, 574);
    Image dirt = load("dirt4.png");
    // Each byte is tripled and clamped, so 60 becomes 180 and 90 becomes 255.
    for (auto &b : dirt.data)
        b = uint8_t(b * 3 > 255 ? 255 : b * 3);
    paintImage(c, dirt, 1028, y, 1020, 574);
    label(c, 1032, y - 19, "dirt4.png x3");

    y += 574 + 30;  // greetings panels 1..34 (panel 0 is never shown)
    Image greets = load("greets.tga");
    label(c, 4, y - 19, "greets.tga panels 1-34");
    for (int q = 1; q < 35; ++q) {
        // Nine panels per column: q = 1 is column 0 row 0, q = 10 starts column 1, q = 34 is
        // column 3 row 6.
        int col = (q - 1) / 9, row = (q - 1) % 9;
        Image panel = makeImage(512, 32, 3);
        // Copies 512 * 32 * 3 bytes from row q * 32, which needs greets.tga to be 512 wide with
        // three channels so the panel rows are contiguous.
        std::copy_n(greets.px(0, q * 32), panel.data.size(), panel.data.begin());
        paintImage(c, panel, col * 512, y + row * 36, 508, 32);
    }
    if (!writePng(argv[3], toImage(c, 3)))
        die(std::string("contactsheet: cannot write ") + argv[3]);
    return 0;
}
