// The content tools' TGA reader must refuse malformed files without reading past them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<uint8_t> file(data, data + size);
    orvtool::Image img;
    std::string err;
    if (orvtool::decodeTga(file, img, err) && img.w > 0 && img.h > 0) {
        // Round trip through the writer must give the same pixels.
        std::vector<uint8_t> again = orvtool::encodeTga(img, false);
        orvtool::Image back;
        if (!orvtool::decodeTga(again, back, err) || back.data != img.data)
            __builtin_trap();
    }
    return 0;
}
