// Text report of a composer run: per pattern the loudness of the mix and the stems that play.
#pragma once
#include <string>

#include "events.h"
#include "mixer.h"
#include "render.h"

namespace cmp {

std::string report_text(const RenderResult &r, const Stereo &master, const MasterStats &st, const EventList &ev);

}  // namespace cmp
