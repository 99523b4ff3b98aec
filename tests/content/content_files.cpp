/*
 * Resolves content names under ORV_CONTENT_DIR and loads them as bytes or as decoded images. When
 * reading fails, this records a non-fatal test failure and returns empty data.
 */
#include "content_files.h"

#include <gtest/gtest.h>

#include "common/fileio.h"

std::string contentPath(const std::string &name)
{
    return orvtool::joinPath(ORV_CONTENT_DIR, name);
}

std::vector<uint8_t> contentBytes(const std::string &name)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(orvtool::readFile(contentPath(name), bytes)) << name;
    return bytes;
}

orvtool::Image contentImage(const std::string &name)
{
    orvtool::Image img;
    std::string err;
    EXPECT_TRUE(orvtool::readImageFile(contentPath(name), img, err)) << name << ": " << err;
    return img;
}
