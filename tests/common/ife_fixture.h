// A scratch working directory for overlay files, and parsing through the file layer.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/file.h"
#include "scratch_dir.h"
#include "ife/ife.h"

class IfeDir : public ScratchTest {
protected:
    IfeDir() : ScratchTest("orv_ife_") {}
    void TearDown() override
    {
        SYS_FileDone();
        ScratchTest::TearDown();
    }

    // Parses text as an overlay file; returns IFE_PARSE's result.
    static int parse(const std::string &text, ife_interface *scene, ife_error *err)
    {
        put("t.ife", text);
        SYS_FILE_P f = SYS_FileOpen("t.ife", 8);
        EXPECT_NE(f, nullptr);
        int rc = IFE_PARSE(scene, f, err);
        SYS_FileClose(f);
        return rc;
    }
};
