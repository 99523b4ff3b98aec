// scenegen <outdir>: the player's scene "stage.snv", its settings text file "stage.cfg" and its
// pictures, all from fixed parameters.
#include <string>

#include "base/base.h"
#include "common/fileio.h"
#include "scenegen.h"

using namespace orvtool;

int main(int argc, char **argv)
{
    if (argc != 2)
        die("usage: scenegen <outdir>");
    const std::string dir = argv[1];
    const char *args[] = {argv[0]};
    SYS_BaseInit(nullptr, 1, args, nullptr);
    makeStageTextures(dir);
    _SNV_SCENE stage{};
    if (!buildStage(stage))
        die("scenegen: out of memory building the set");
    const std::string scene = joinPath(dir, "stage.snv"), cfg = joinPath(dir, "stage.cfg");
    bool ok = _SNV_SAVE(stage, scene.c_str()) == 0 && _SNV_DUMPCFG(stage, cfg.c_str()) == 0;
    SNV_Free(stage);
    SYS_BaseDone();
    if (!ok)
        die("scenegen: cannot write the set into " + dir);
    return 0;
}
