// The import's textures: embedded ones, files beside the model, and the checker for missing ones.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <assimp/scene.h>
#include <png.h>

#include "scene/import/import_int.h"

namespace fs = std::filesystem;

namespace {

// A texture file larger than this is refused rather than read whole.
constexpr uintmax_t kMaxTextureBytes = 256u << 20;

// The extensions of the formats our image loader reads.
bool readableExtension(const std::string &ext)
{
    // Compared without regard to letter case, so "PNG" passes as well as "png"; "jpeg" is listed
    // beside "jpg" though the callers turn it into "jpg" first.
    static const char *const known[] = {"png", "jpg", "jpeg", "tga", "bmp", "dds", "pnm", "ppm", "pgm"};
    for (const char *k : known)
        if (!strcasecmp(ext.c_str(), k))
            return true;
    return false;
}

std::string lower(std::string s)
{
    // Each byte goes through unsigned char so std::tolower never gets a negative value from a byte
    // above 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string extensionOf(const std::string &name)
{
    size_t dot = name.rfind('.');
    size_t slash = name.find_last_of("/\\");
    // A dot before the last slash or backslash is part of a folder name: "maps.v2/wood" gives "",
    // and "maps/Wood.PNG" gives "png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    return lower(name.substr(dot + 1));
}

std::vector<uint8_t> checkerImage()
{
    const int n = 64;
    std::vector<uint8_t> px(size_t(n) * n * 4);
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            // Squares of 8 by 8 pixels alternate, eight across: x=8, y=0 sums to 1 and is dark,
            // while x=8, y=8 sums to 2 and is light. Byte 0 equals byte 2, so BGRA or RGBA order
            // gives the same picture.
            bool dark = ((x / 8) + (y / 8)) % 2 != 0;
            uint8_t *p = &px[(size_t(y) * n + x) * 4];
            p[0] = dark ? 200 : 255;  // magenta and white: plainly a stand-in
            p[1] = dark ? 0 : 255;
            p[2] = dark ? 200 : 255;
            p[3] = 255;
        }
    return IMPORT_Tga(n, n, px.data());
}

std::string checker(IMPORT_TEXTURES &T, const std::string &source, const std::string &why, const IMPORT_OPTIONS &O,
                    IMPORT_RESULT &R)
{
    R.WARNINGS.push_back("texture " + source + ": " + why + "; a checker stands in");
    // Only the first failure of a conversion adds the checker image to R; later ones reuse its
    // name, while each still adds its own warning.
    if (T.CHECKER.empty()) {
        T.CHECKER = O.PREFIX + "_checker.tga";
        R.IMAGES.push_back({T.CHECKER, checkerImage()});
    }
    // With the source recorded, IMPORT_Texture answers a later request for it from BYSOURCE, with
    // no second warning.
    T.BYSOURCE[source] = T.CHECKER;
    return T.CHECKER;
}

// PNG files of every colour type as 32-bit TGA: our loader hands paletted and grey PNGs to GL as
// luminance, which turns a coloured palette into dark greys.
bool pngToTga(const std::vector<uint8_t> &png, std::vector<uint8_t> &tga)
{
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, png.data(), png.size()))
        return false;
    // The format is set after the header is read and before the size is taken, because
    // PNG_IMAGE_SIZE depends on it; libpng then converts paletted, grey and 16-bit images to 8-bit
    // BGRA.
    img.format = PNG_FORMAT_BGRA;
    // The cap bounds the buffer: 16384 x 16384 x 4 bytes is 1 GiB at most.
    bool ok = img.width > 0 && img.height > 0 && img.width <= 16384 && img.height <= 16384;
    std::vector<uint8_t> px(ok ? PNG_IMAGE_SIZE(img) : 0);
    // A row stride of 0 asks libpng for packed rows, top row first, the layout IMPORT_Tga expects.
    ok = ok && png_image_finish_read(&img, nullptr, px.data(), 0, nullptr);
    png_image_free(&img);
    if (ok)
        tga = IMPORT_Tga(int(img.width), int(img.height), px.data());
    return ok;
}

std::string addImage(IMPORT_TEXTURES &T, const std::string &source, std::string ext, std::vector<uint8_t> data,
                     const IMPORT_OPTIONS &O, IMPORT_RESULT &R)
{
    // A PNG is always stored as TGA; one that does not decode gets the checker before anything is
    // added.
    if (ext == "png") {
        std::vector<uint8_t> tga;
        if (!pngToTga(data, tga))
            return checker(T, source, "the PNG does not decode", O, R);
        data.swap(tga);
        ext = "tga";
    }
    // Numbered by the images already in R, the checker included, so names stay unique: with prefix
    // "boat" and two images added, the next is "boat_2.tga".
    std::string name = O.PREFIX + "_" + std::to_string(R.IMAGES.size()) + "." + ext;
    R.IMAGES.push_back({name, std::move(data)});
    T.BYSOURCE[source] = name;
    return name;
}

bool magicFits(const std::string &ext, const std::vector<uint8_t> &d)
{
    // The length is checked before memcmp, so data shorter than the signature fails instead of
    // being read past its end.
    auto starts = [&](const char *m, size_t n) { return d.size() >= n && std::memcmp(d.data(), m, n) == 0; };
    if (ext == "png")
        return starts("\x89PNG", 4);
    if (ext == "jpg" || ext == "jpeg")
        return starts("\xFF\xD8", 2);
    if (ext == "bmp")
        return starts("BM", 2);
    if (ext == "dds")
        return starts("DDS ", 4);
    // For TGA and the PNM family only a length above 18 bytes is checked.
    return d.size() > 18;
}

std::string embedded(IMPORT_TEXTURES &T, const aiTexture &tex, const std::string &source, const IMPORT_OPTIONS &O,
                     IMPORT_RESULT &R)
{
    if (!tex.pcData || tex.mWidth == 0)
        return checker(T, source, "embedded texture without data", O, R);
    if (tex.mHeight == 0) {  // a compressed file image of mWidth bytes
        // achFormatHint need not end in a zero byte, so strnlen stops at the array's size.
        std::string ext = lower(std::string(tex.achFormatHint, strnlen(tex.achFormatHint, sizeof tex.achFormatHint)));
        if (ext == "jpeg")
            ext = "jpg";
        const uint8_t *b = reinterpret_cast<const uint8_t *>(tex.pcData);
        std::vector<uint8_t> data(b, b + tex.mWidth);
        if (!readableExtension(ext) || !magicFits(ext, data))
            return checker(T, source, "embedded image of a format we do not read (" + ext + ")", O, R);
        return addImage(T, source, ext, std::move(data), O, R);
    }
    if (tex.mWidth > 16384 || tex.mHeight > 16384)
        return checker(T, source, "embedded image larger than 16384 pixels", O, R);
    // aiTexel is b, g, r, a: the TGA order.
    const uint8_t *px = reinterpret_cast<const uint8_t *>(tex.pcData);
    return addImage(T, source, "tga", IMPORT_Tga(int(tex.mWidth), int(tex.mHeight), px), O, R);
}

// PATH as written in the model, then its base name, then the base name in any letter case.
fs::path findBeside(const std::string &dir, std::string path)
{
    // Backslashes become slashes: "C:\maps\Wood.PNG" becomes "C:/maps/Wood.PNG", which is not
    // absolute on POSIX, so it is tried under DIR, then "Wood.PNG" in DIR, then any entry of DIR
    // such as "wood.png".
    std::replace(path.begin(), path.end(), '\\', '/');
    std::error_code ec;
    fs::path direct = fs::path(path).is_absolute() ? fs::path(path) : fs::path(dir) / path;
    if (fs::is_regular_file(direct, ec))
        return direct;
    std::string base = fs::path(path).filename().string();
    // A path ending in a slash has no base name and is searched no further.
    if (base.empty())
        return {};
    if (fs::is_regular_file(fs::path(dir) / base, ec))
        return fs::path(dir) / base;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (!strcasecmp(it->path().filename().c_str(), base.c_str()) && it->is_regular_file(ec))
            return it->path();
    return {};
}

std::string external(IMPORT_TEXTURES &T, const std::string &path, const IMPORT_OPTIONS &O, IMPORT_RESULT &R)
{
    // Without a folder no file is read, not even an absolute PATH.
    if (T.DIR.empty())
        return checker(T, path, "not read (no folder to read it from)", O, R);
    fs::path file = findBeside(T.DIR, path);
    if (file.empty())
        return checker(T, path, "not found beside the model", O, R);
    // The extension is taken from the file found, whose letter case may differ from PATH's.
    std::string ext = extensionOf(file.string());
    if (ext == "jpeg")
        ext = "jpg";
    if (!readableExtension(ext))
        return checker(T, path, "a format we do not read (" + ext + ")", O, R);
    std::error_code ec;
    uintmax_t size = fs::file_size(file, ec);
    // Files above kMaxTextureBytes (268435456 bytes) are refused before the buffer is allocated.
    if (ec || size > kMaxTextureBytes)
        return checker(T, path, "cannot be read", O, R);
    std::vector<uint8_t> data(static_cast<size_t>(size));
    std::ifstream in(file, std::ios::binary);
    // A short read and a signature that does not fit the extension both give the checker.
    if (!in.read(reinterpret_cast<char *>(data.data()), std::streamsize(size)) || !magicFits(ext, data))
        return checker(T, path, "cannot be read as ." + ext, O, R);
    return addImage(T, path, ext, std::move(data), O, R);
}

}  // namespace

std::vector<uint8_t> IMPORT_Tga(int W, int H, const uint8_t *BGRA)
{
    const size_t pixels = size_t(W) * size_t(H) * 4;
    // The 18-byte header starts all zero, so the ID, colour map and origin fields stay 0.
    std::vector<uint8_t> out(18 + pixels, 0);
    out[2] = 2;  // uncompressed true colour
    // Width and height are stored as little-endian 16-bit values: W=300 gives bytes 44 and 1.
    out[12] = uint8_t(W & 255);
    out[13] = uint8_t(W >> 8);
    out[14] = uint8_t(H & 255);
    out[15] = uint8_t(H >> 8);
    out[16] = 32;
    out[17] = 0x28;  // top row first, eight alpha bits
    // BGRA must hold W x H x 4 bytes; they follow the header unchanged.
    std::copy_n(BGRA, pixels, out.begin() + 18);
    return out;
}

std::string IMPORT_Texture(IMPORT_TEXTURES &T, const std::string &PATH, const IMPORT_OPTIONS &O, IMPORT_RESULT &R)
{
    // Each source is resolved once per conversion; a repeat returns the same name, whether an
    // image or the checker.
    auto known = T.BYSOURCE.find(PATH);
    if (known != T.BYSOURCE.end())
        return known->second;
    if (T.AI) {
        // An embedded texture wins over a file of the same name beside the model.
        if (const aiTexture *tex = T.AI->GetEmbeddedTexture(PATH.c_str()))
            return embedded(T, *tex, PATH, O, R);
        // A "*" name that found no embedded texture is not looked for as a file.
        if (!PATH.empty() && PATH[0] == '*')
            return checker(T, PATH, "embedded texture index outside the file's textures", O, R);
    }
    return external(T, PATH, O, R);
}
