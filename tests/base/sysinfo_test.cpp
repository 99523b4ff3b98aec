/*
 * On x86, compares the CPU record from SYS_GetCPU with the kernel's flags line in /proc/cpuinfo.
 * Checks, in a fresh child process, that the disable switches mask extensions at the first
 * detection. Checks that the system strings exist only after SYS_DetectSystem and are logged under
 * -debug-info. Also checks that the memory totals are nonzero and ordered.
 */
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

#include "base/cpu.h"
#include "base/error.h"
#include "base/info.h"
#include "base/mem.h"
#include "base_run.h"
#include "scratch_dir.h"

// Reads only the first "flags" line and returns an empty set when the file cannot be read, which
// the caller uses to skip the test.
static std::set<std::string> CpuinfoFlags()
{
    std::ifstream f("/proc/cpuinfo");
    std::string line;
    std::set<std::string> flags;
    while (std::getline(f, line))
        if (line.rfind("flags", 0) == 0) {
            std::istringstream ss(line.substr(line.find(':') + 1));
            std::string w;
            while (ss >> w)
                flags.insert(w);
            break;
        }
    return flags;
}

TEST(Cpu, FlagsAgreeWithTheKernel)
{
#if defined(__x86_64__) || defined(__i386__)
    auto flags = CpuinfoFlags();
    if (flags.empty())
        GTEST_SKIP() << "no /proc/cpuinfo flags";
    BaseRun run;
    SYS_CPU_t *cpu = SYS_GetCPU();
    ASSERT_NE(cpu, nullptr);
    EXPECT_EQ(cpu->MMX, (int)flags.count("mmx"));
    EXPECT_EQ(cpu->SSE, (int)flags.count("sse"));
    EXPECT_EQ(cpu->SSE2, (int)flags.count("sse2"));
    // The kernel lists SSE3 under the name "pni".
    EXPECT_EQ(cpu->SSE3, (int)flags.count("pni"));
    EXPECT_EQ(cpu->TSC, (int)flags.count("tsc"));
    EXPECT_EQ(cpu->x64, 0);
    float speed = cpu->Speed;
    // A second call must return the same record with the same speed, which shows that detection
    // runs only once.
    EXPECT_EQ(SYS_GetCPU(), cpu);  // detected once
    EXPECT_EQ(cpu->Speed, speed);
    if (cpu->TSC) {
        EXPECT_NE(strstr(cpu->name, " MHz"), nullptr) << cpu->name;
    }
#else
    GTEST_SKIP();
#endif
}

// The masks apply at the first detection, so this runs in a fresh process that checks its own log:
// 0 when the masked extensions are gone from the record and from the list in the log.
static void DisabledSse(bool has_sse2)
{
    ScratchDir tmp{ScratchDir::Enter};
    BaseRun run({"-v", "-debug-cpu", "-disable-sse", "-disable-mmx"});
    SYS_CPU_t *cpu = SYS_GetCPU();
    std::string log = ReadFile("debug.log");
    // The trailing space in "[sse] " keeps it from matching "[sse2] ", which must still be listed
    // when the CPU has SSE2 because only SSE and MMX are masked.
    bool ok = cpu && cpu->SSE == 0 && cpu->MMX == 0 && log.find("--- CPU\n") != std::string::npos &&
              log.find("[sse] ") == std::string::npos && log.find("[mmx] ") == std::string::npos &&
              (!has_sse2 || log.find("[sse2] ") != std::string::npos);
    if (!ok)
        fprintf(stderr, "%s", log.c_str());
    // The exit code carries the result back to EXPECT_EXIT in the parent process.
    exit(ok ? 0 : 2);
}

TEST(Cpu, DisableSwitchesMaskFeatures)
{
    // The threadsafe style runs the death test in a freshly started process, so CPU detection has
    // not happened there yet and the masks still apply.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    bool has_sse2 = CpuinfoFlags().count("sse2") > 0;
    EXPECT_EXIT(DisabledSse(has_sse2), testing::ExitedWithCode(0), "");
}

TEST(Info, StringsExistOnlyAfterDetection)
{
    {
        BaseRun run;
        // Before SYS_DetectSystem the OS strings are null, and index 9 is refused with
        // SYS_ERR_ARG. The CPU speed and CPU strings are available already, and the CPU string
        // points at the CPU record itself.
        EXPECT_EQ(SYS_GetString(SYS_STR_OSTYPE), nullptr);
        EXPECT_EQ(SYS_GetString(9), nullptr);
        EXPECT_EQ(errGetLastError(), SYS_ERR_ARG);
        EXPECT_TRUE(Matches(SYS_GetString(SYS_STR_CPUSPEED), "[0-9]+\\.[0-9]{2} MHz", true));
        EXPECT_EQ((const void *)SYS_GetString(SYS_STR_CPU), (const void *)SYS_GetCPU());
        EXPECT_EQ(SYS_DetectSystem(), 0);
        EXPECT_STREQ(SYS_GetString(SYS_STR_OSTYPE), "Linux");
        EXPECT_GT(strlen(SYS_GetString(SYS_STR_DISTRIB)), 0u);
        EXPECT_GT(strlen(SYS_GetString(SYS_STR_KERNEL)), 0u);
    }
    ScratchDir tmp{ScratchDir::Enter};
    {
        BaseRun run({"-v", "-debug-info"});
        EXPECT_STREQ(SYS_GetString(SYS_STR_OSTYPE), "Linux");
    }
    std::string log = ReadFile("debug.log");
    for (const char *line :
         {"] OS type: Linux\n", "] Distrib: ", "] Kernel version: ", "] Total memory: ", "] Free memory: "})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST(Info, MemoryTotals)
{
    uint32_t total = SYS_MemTotal(), avail = SYS_MemAvail();
    EXPECT_GT(total, 0u);
    EXPECT_GT(avail, 0u);
    EXPECT_LE(avail, total);  // both saturate at the same ceiling
}
