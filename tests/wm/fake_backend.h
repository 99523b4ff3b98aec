// A window-manager backend without a display: windows are records only, and the test decides
// what each native step answers. Link it with the window manager's logic objects (orv_wm_logic).
#pragma once
#include <vector>

#include "wm/wm_backend.h"

struct FakeBackend {
    int init_result = 0;    // wmbInit
    int create_result = 0;  // wmbCreate: 0 or a WMB_* failure
    wmb_mode desktop = {1280, 720, 32, 60};
    std::vector<wmb_mode> modes = {{1280, 720, 32, 60}, {800, 600, 32, 60}, {640, 480, 32, 60}};
    int fullscreen_creates = 0;  // windows made full screen by wmbCreate
    int leave_fullscreen = 0;    // wmbLeaveFullscreen calls
};

extern FakeBackend fake;
