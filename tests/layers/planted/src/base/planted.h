// A base header that reaches up into the show: the one include the layer check must refuse.
#pragma once

#include "base/log.h"
#include "show/core/clock.h"
