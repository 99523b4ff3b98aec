// Real 3D files nobody here made: Debian's assimp-testmodels (scripts/deps.sh installs them). Fixtures
// derived from ModelsTest skip their tests when the package is missing.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

inline const std::filesystem::path kModels = "/usr/share/assimp/models";

class ModelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::is_directory(kModels))
            GTEST_SKIP() << "assimp-testmodels is not installed";
    }
};
