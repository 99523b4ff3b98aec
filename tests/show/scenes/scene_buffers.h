// The scenes' content held by a test, with the scene state pointed at it.
#pragma once

#include <cstdint>
#include <vector>

#include "geom/geom.h"
#include "show/scenes/scenes.h"

struct SceneBuffers {
    std::vector<uint8_t> portrait[4], chrome, greets;
    std::vector<float> kv, kn, kc;

    // Puts the scene state back at its start values, then points its content at these buffers, the
    // three meshes and the first kockVertices vertices of kv, kn and kc.
    void bind(TMESH *skull, TMESH *knot, TMESH *knot2, int kockVertices)
    {
        SCENES_Reset();
        for (int q = 0; q < 4; q++) {
            SCENES.SCONTENT.PORTRAIT[q] = portrait[q].data();
            SCENES.SCONTENT.PORTRAIT_SIZE[q] = portrait[q].size();
        }
        SCENES.SCONTENT.CHROME = chrome.data();
        SCENES.SCONTENT.CHROME_SIZE = chrome.size();
        SCENES.SCONTENT.GREETS = greets.data();
        SCENES.SCONTENT.GREETS_SIZE = greets.size();
        SCENES.SCONTENT.MKOPONYA = skull;
        SCENES.SCONTENT.MTORUS = knot;
        SCENES.SCONTENT.MTORUS2 = knot2;
        SCENES.SCONTENT.KOCKAV = kv.data();
        SCENES.SCONTENT.KOCKAN = kn.data();
        SCENES.SCONTENT.KOCKAC = kc.data();
        SCENES.SCONTENT.KOCKN = kockVertices;
    }
};
