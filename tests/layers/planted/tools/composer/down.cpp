// A tool on the framework and on its own shared code: allowed.
#include "audio/spikes.h"
#include "common/image.h"
#include "scene/scene.h"
