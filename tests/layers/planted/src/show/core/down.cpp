// Includes of its own layer and of layers below it: allowed.
#include "audio/spikes.h"
#include "base/log.h"
#include "show/core/clock.h"
