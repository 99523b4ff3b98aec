// orv_play run as a command with no terminal, playing into OpenAL Soft's wave-file output.
#include "fss_probe.h"
#include "ogg_fixture.h"
#include "pack_builder.h"
#include "run_cmd.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Builds every input once per suite in one scratch directory: the wave configuration, a one-second
// chirp, a pack holding it, a text file and a cut stream.
class Play : public ::testing::Test {
protected:
    static inline std::optional<ScratchDir> scratch;
    static std::string dir;
    static void SetUpTestSuite()
    {
        scratch.emplace("orv-play-");
        dir = scratch->dir.string();
        writeFile(dir + "/alsoft.conf", waveConf(dir + "/out.wav"));
        // A 44100-frame chirp at 44100 Hz lasts exactly one second, which the status line shows as
        // 0:01.0.
        std::vector<uint8_t> ogg = encodeOgg(chirp(44100), 2, 44100);
        writeFile(dir + "/one.ogg", std::string(ogg.begin(), ogg.end()));
        writeBytes(dir + "/music.dat", buildPack({{"inside/one.ogg", ogg, true}}).bytes);
        writeFile(dir + "/text.ogg", "plain text, not a stream");
        // Cut only after the whole stream has gone into one.ogg and the pack.
        ogg.resize(100);
        writeFile(dir + "/cut.ogg", std::string(ogg.begin(), ogg.end()));
    }
    static void TearDownTestSuite() { scratch.reset(); }
    // env -C runs the command in the scratch directory, so relative names resolve there; stdin
    // comes from /dev/null so there is no terminal. Extra variables in env go before the command.
    static Outcome play(const std::string &args, const std::string &env = "")
    {
        return run("env -C " + dir + " ALSOFT_CONF=" + dir + "/alsoft.conf " + env + " " + ORV_PLAY + " " + args +
                   " </dev/null");
    }
};
std::string Play::dir;

// Each case must exit with 0 and print its status fragment.
TEST_F(Play, PlaysToTheEndWithoutATerminal)
{
    struct Case {
        std::string args, shows;
    } cases[] = {
        {"one.ogg", "0:01.0 / 0:01.0  ended    vol 100%  loop off"},
        {"--seek 0.5 one.ogg", "/ 0:01.0  ended"},
        {"--volume 0.5 one.ogg", "ended    vol  50%"},
        {"--pack music.dat inside/one.ogg", "0:01.0 / 0:01.0  ended"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args);
        Outcome r = play(c.args);
        EXPECT_EQ(r.code, 0) << r.out;
        EXPECT_NE(r.out.find(c.shows), std::string::npos) << r.out;
    }
}

// Each case must exit with 1 and print its message.
TEST_F(Play, RefusesWhatItCannotPlay)
{
    struct Case {
        std::string args, env, says;
    } cases[] = {
        {"none.ogg", "", "none.ogg: no such file"},
        {".", "", ".: is a directory"},
        {"text.ogg", "", "text.ogg: not an Ogg Vorbis stream"},
        {"cut.ogg", "", "cut.ogg: not an Ogg Vorbis stream"},
        {"--pack music.dat inside/none.ogg", "", "inside/none.ogg: not in the pack"},
        {"--pack none.dat one.ogg", "", "none.dat: cannot open the pack"},
        {"--seek 2 one.ogg", "", "past the end"},
        {"--volume 2 one.ogg", "", "bad option or value: --volume"},
        {"", "", "no file given"},
        {"one.ogg", "ALSOFT_DRIVERS=no-such-driver", "no sound output device"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args);
        Outcome r = play(c.args, c.env);
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
}

}  // namespace
