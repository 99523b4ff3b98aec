// Every generator run again into an empty directory gives the same bytes, and the pack rebuilt from
// the same list over those files is demo.dat byte for byte: two clean builds pack the same demo.dat.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "common/fileio.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

std::string q(const std::string &s)
{
    return "\"" + s + "\"";
}

// "name in pack|built path" lines of the build's pack list.
std::vector<std::pair<std::string, std::string>> packList()
{
    std::vector<std::pair<std::string, std::string>> entries;
    std::ifstream in(ORV_PACK_LIST);
    for (std::string line; std::getline(in, line);) {
        size_t bar = line.find('|');
        if (bar != std::string::npos)
            entries.emplace_back(line.substr(0, bar), line.substr(bar + 1));
    }
    return entries;
}

// The same path in the rerun directory when the build generated it, else empty.
std::string generatedIn(const std::string &path, const fs::path &dir)
{
    const std::string built = std::string(ORV_CONTENT_DIR) + "/";
    if (path.compare(0, built.size(), built) != 0)
        return {};
    return (dir / path.substr(built.size())).string();
}

class ContentRerun : public ::testing::Test {
protected:
    // Every content generator and copy, as the content build runs them, into one fresh directory.
    static void SetUpTestSuite()
    {
        scratch = new ScratchDir("orv_content_rerun_");
        dir = &scratch->dir;
        const std::string d = q(dir->string());
        const std::vector<std::string> commands = {
            q(ORV_IMAGEGEN) + " " + d + " " + q(ORV_PICTURE_FONT),
            q(ORV_MESHGEN) + " " + d,
            q(ORV_COMPOSER) + " " + d + " --preview " + q((*dir / "preview.wav").string()) + " --report " +
                q((*dir / "report.txt").string()) + " > /dev/null",
            q(ORV_IFECARD) + " " + d + " " + q(ORV_OVERLAY_FONT),
            "cp " + q(ORV_DIALOG_FONT) + " " + q((*dir / "dlgfont.ttf").string()),
        };
        for (const std::string &c : commands) {
            int rc = std::system(c.c_str());
            if (rc != 0)
                failed->push_back(c + " -> " + std::to_string(rc));
        }
    }
    static void TearDownTestSuite() { delete scratch; }
    void SetUp() override
    {
        for (const std::string &f : *failed)
            ADD_FAILURE() << f;
        ASSERT_TRUE(failed->empty());
    }
    static inline ScratchDir *scratch;
    static inline const fs::path *dir;
    static inline std::vector<std::string> *failed = new std::vector<std::string>;
};

TEST_F(ContentRerun, EveryGeneratedFileRepeatsExactly)
{
    size_t generated = 0;
    for (const auto &[name, path] : packList()) {
        std::string again = generatedIn(path, *dir);
        if (again.empty())
            continue;  // authored content, packed from the source tree
        SCOPED_TRACE(name);
        ++generated;
        std::vector<uint8_t> a, b;
        ASSERT_TRUE(orvtool::readFile(again, a)) << "no generator made it again";
        ASSERT_TRUE(orvtool::readFile(path, b));
        EXPECT_TRUE(a == b) << "differs between runs";
    }
    EXPECT_GT(generated, 0u);
}

TEST_F(ContentRerun, PackRebuildsByteForByte)
{
    fs::path list = *dir / "pack.list";
    {
        std::ofstream out(list);
        for (const auto &[name, path] : packList()) {
            std::string again = generatedIn(path, *dir);
            out << name << '|' << (again.empty() ? path : again) << '\n';
        }
    }
    std::string cmd = q(ORV_PACK) + " create";
    std::istringstream globs(ORV_PACK_STORE);
    for (std::string g; globs >> g;)
        cmd += " --store '" + g + "'";
    fs::path pack = *dir / "demo.dat";
    cmd += " " + q(pack.string()) + " -l " + q(list.string());
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::vector<uint8_t> again, built;
    ASSERT_TRUE(orvtool::readFile(pack.string(), again));
    ASSERT_TRUE(orvtool::readFile(ORV_PACK_FILE, built));
    EXPECT_EQ(again.size(), built.size());
    EXPECT_TRUE(again == built) << "demo.dat differs when rebuilt from the same content";
}

}  // namespace
