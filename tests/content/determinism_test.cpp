// The generators give the same bytes on every run, so two clean builds pack the same demo.dat.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include "common/fileio.h"
#include "content_files.h"

namespace fs = std::filesystem;

TEST(ContentDeterminism, GeneratorsRepeatTheirOutputExactly) {
  fs::path dir = fs::temp_directory_path() / ("orv_content_rerun_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string q = "\"" + dir.string() + "\"";
  ASSERT_EQ(std::system((std::string("\"") + ORV_IMAGEGEN + "\" " + q + " \"" + ORV_PICTURE_FONT + "\"").c_str()), 0);
  ASSERT_EQ(std::system((std::string("\"") + ORV_MESHGEN + "\" " + q).c_str()), 0);
  size_t compared = 0;
  for (auto &e : fs::directory_iterator(dir)) {
    SCOPED_TRACE(e.path().filename().string());
    std::vector<uint8_t> again, built;
    ASSERT_TRUE(orvtool::readFile(e.path().string(), again));
    ASSERT_TRUE(orvtool::readFile(contentPath(e.path().filename().string()), built));
    EXPECT_TRUE(again == built);
    ++compared;
  }
  EXPECT_EQ(compared, 24u);
  fs::remove_all(dir);
}
