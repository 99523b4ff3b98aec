// An overlay file read through the file layer, then sampled at a few times.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "base/file.h"
#include "ife/ife.h"
#include "ife/ife_anim.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A failed open only ends the run, since the input need not be a readable file.
    SYS_FILE_P f = SYS_FileOpen(FuzzInputPath(data, size), SYS_FILE_TEXT);
    if (!f)
        return 0;
    ife_interface scene{};
    ife_error err{};
    if (IFE_PARSE(&scene, f, &err) == 0) {
        for (int i = 0; i < scene.NUMOFLAYERS; i++) {
            ife_state s;
            // The sample times include a negative one, zero and a very large one, so each layer is
            // also sampled well outside any ordinary range.
            for (float t : {-1.0f, 0.0f, 9.61f, 500.0f, 1e9f})
                IFE_SAMPLE(scene.LAYERS[i], t, &s);
        }
        // The scene is released only after a zero parse result.
        IFE_RELEASE(&scene);
    }
    SYS_FileClose(f);
    return 0;
}
