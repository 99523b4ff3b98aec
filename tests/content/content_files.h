// Access to the built content for the tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/image.h"

std::string contentPath(const std::string &name);
std::vector<uint8_t> contentBytes(const std::string &name);
// Decoded top-row-first image; fails the test if it does not decode.
orvtool::Image contentImage(const std::string &name);
