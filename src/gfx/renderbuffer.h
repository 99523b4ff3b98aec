#pragma once
// One renderbuffer, optionally multisampled, for the framebuffer objects of the screen-space effects.
#include <cstdint>

struct RenderBufferObject {
    uint32_t ID;  // 0 = none

    // Releases what it held, then makes WIDTH x HEIGHT storage of INTERNALFORMAT; SAMPLES > 0 asks for
    // multisampled storage. Fails, with an error line, on a size the driver cannot hold.
    bool CREATE(int16_t SAMPLES, int32_t INTERNALFORMAT, int32_t WIDTH, int32_t HEIGHT);
    void DESTROY();
    // Attaches it to the bound framebuffer at ATTACHMENT.
    void FRAMEBUFFER(uint32_t ATTACHMENT);
};
