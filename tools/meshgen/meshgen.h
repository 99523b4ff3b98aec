// The three meshes of the show, each built from fixed parameters.
#pragma once
#include "common/mesh.h"

orvtool::Mesh makeSkull();
orvtool::Mesh makeTorusKnot();
orvtool::Mesh makeDetailedBox();
