// The timeline's shapes in window pixels: the band's layout, the scenes, the position, the loop, the text
// line, the waveform of the music, the pattern and row grid and the note ticks.
#include "show/core/clock.h"
#include "show/core/schedule.h"
#include "show/core/sync.h"
#include "show/loop/timeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int W = 1280, H = 720;

TIMELINE_VIEW view(int time, float alpha = 1, int width = W, int height = H)
{
    return {time, false, -1, -1, alpha, width, height};
}

std::vector<TIMELINE_RECT> of_kind(const TIMELINE &t, TIMELINE_KIND kind)
{
    std::vector<TIMELINE_RECT> v;
    for (int i = 0; i < t.rects; i++)
        if (t.rect[i].kind == kind)
            v.push_back(t.rect[i]);
    return v;
}

std::string all_text(const TIMELINE &t)
{
    std::string s;
    for (int i = 0; i < t.texts; i++)
        s += std::string(t.text[i].text) + "|";
    return s;
}

// The text whose left edge is at X (within a pixel) on the row at Y, or "".
std::string text_at(const TIMELINE &t, float x, float y)
{
    for (int i = 0; i < t.texts; i++)
        if (std::fabs(t.text[i].x - x) <= 1 && t.text[i].y == y)
            return t.text[i].text;
    return "";
}

class Timeline : public ::testing::Test {
protected:
    void TearDown() override
    {
        TIMELINE_SetMusic(nullptr, 0);
        SYNC_Reset();
    }
    std::unique_ptr<TIMELINE> t = std::make_unique<TIMELINE>();
};

TEST_F(Timeline, NothingWhenInvisible)
{
    for (float alpha : {0.0f, -1.0f, std::nanf("")}) {
        TIMELINE_Compose(view(5000, alpha), t.get());
        EXPECT_EQ(t->rects + t->texts, 0) << alpha;
    }
    TIMELINE_Compose(view(5000, 1, 0, 0), t.get());
    EXPECT_EQ(t->rects + t->texts, 0) << "no window";
}

// A band across the whole width at the bottom, its rows in order; the font grows with the window.
TEST_F(Timeline, BandLiesAtTheBottomAcrossTheWindow)
{
    const struct {
        int width, height, scale;
    } cases[] = {{320, 180, 1}, {800, 600, 2}, {1280, 720, 2}, {1920, 1080, 3}, {3840, 2160, 4}};
    for (const auto &c : cases) {
        const TIMELINE_LAYOUT l = TIMELINE_Layout(c.width, c.height);
        EXPECT_EQ(l.scale, c.scale) << c.width;
        EXPECT_EQ(l.left, 4 * c.scale) << c.width;
        EXPECT_EQ(l.right, std::max(l.left + 1, c.width - 4 * c.scale)) << c.width;
        // Each row below the one before, the scenes, the waveform and the notes touching.
        const int rows[] = {0,         l.top,     l.text_y,   l.numbers_y, l.scenes_y0, l.scenes_y1,
                            l.wave_y0, l.wave_y1, l.notes_y0, l.notes_y1,  c.height};
        for (size_t i = 1; i < std::size(rows); i++)
            EXPECT_LE(rows[i - 1], rows[i]) << c.width << " row " << i;
        EXPECT_EQ(l.scenes_y1, l.wave_y0);
        EXPECT_EQ(l.wave_y1, l.notes_y0);
        for (int height : {l.numbers_y - l.text_y, l.scenes_y0 - l.numbers_y, l.scenes_y1 - l.scenes_y0})
            EXPECT_GE(height, 8 * c.scale) << c.width << ": a line of text";
        EXPECT_GE(l.wave_y1 - l.wave_y0, 20 * c.scale) << c.width;
        EXPECT_EQ(l.bar_y0, l.numbers_y);
        EXPECT_EQ(l.bar_y1, l.notes_y1);
        EXPECT_GE(l.notes_y1 - l.notes_y0, SYNC_NOTETRACKS) << "a row of a pixel at least per track";
        EXPECT_LT(c.height - l.top, c.height / 2) << c.width << ": the picture stays mostly free";
    }
}

TEST_F(Timeline, MarkerSceneAndTextFollowTheTime)
{
    const struct {
        int time;
        const char *scene;
    } cases[] = {{0, "part01"}, {13714, "part02"}, {45000, "part06"}, {220000, "part17"}, {263999, "end"}};
    const TIMELINE_LAYOUT l = TIMELINE_Layout(W, H);
    for (const auto &c : cases) {
        TIMELINE_Compose(view(c.time), t.get());
        const auto marker = of_kind(*t, TL_POSITION);
        ASSERT_EQ(marker.size(), 1u) << c.time;
        const float want = l.left + (float)(l.right - l.left) * c.time / MUSICLENGTH;
        EXPECT_NEAR((marker[0].x0 + marker[0].x1) / 2, want, 1e-3) << c.time;
        EXPECT_EQ(marker[0].y0, l.bar_y0);
        EXPECT_EQ(marker[0].y1, l.bar_y1);
        const std::string text = text_at(*t, l.left, l.text_y);
        EXPECT_EQ(text.rfind(c.scene, 0), 0u) << text;
        const std::string where =
            "pattern " + std::to_string(SHOW_PatternOf(c.time)) + " row " + std::to_string(SHOW_RowOf(c.time));
        EXPECT_NE(text.find(where), std::string::npos) << text;
        EXPECT_EQ(text.find("paused"), std::string::npos);
    }
}

TEST_F(Timeline, ScenesLieEndToEndAlongTheBarWithTheirNames)
{
    for (int width : {800, 1920}) {
        TIMELINE_Compose({45000, true, 6, 7, 0.5f, width, H}, t.get());
        const TIMELINE_LAYOUT l = TIMELINE_Layout(width, H);
        float end = l.left;
        int scenes = 0, highlighted = 0;
        for (int i = 0; i < t->rects; i++) {
            const TIMELINE_RECT &r = t->rect[i];
            EXPECT_GE(r.x0, 0);
            EXPECT_LE(r.x1, width);
            EXPECT_GE(r.y0, l.top);
            EXPECT_LE(r.y1, H);
            EXPECT_LE(r.a, 0.5f);
            if (r.kind != TL_SCENE && r.kind != TL_CURRENT)
                continue;
            EXPECT_NEAR(r.x0, end, 1e-3) << "scene " << scenes;  // a pixel apart
            end = r.x1 + 1;
            highlighted += r.kind == TL_CURRENT;
            scenes++;
        }
        EXPECT_EQ(scenes, SCHEDULE_SCENES);
        EXPECT_EQ(highlighted, 1) << "the current scene stands out";
        EXPECT_NEAR(end, l.left + (l.right - l.left) * (38.0f * PATTERN_MS / MUSICLENGTH), 1e-3);
        const std::string text = all_text(*t);
        // part02 is one pattern long: its name fits at 1920, its number at 800.
        EXPECT_NE(text.find(width > 1000 ? "|part02|" : "|02|"), std::string::npos) << text;
        EXPECT_NE(text.find("paused  loop 6-7"), std::string::npos) << text;
        const auto loop = of_kind(*t, TL_LOOP);
        ASSERT_FALSE(loop.empty());
        for (const auto &r : loop) {
            EXPECT_NEAR(r.x0, TIMELINE_XOf(l, 6 * PATTERN_MS), 1e-3);
            EXPECT_NEAR(r.x1, TIMELINE_XOf(l, 8 * PATTERN_MS), 1e-3);
        }
    }
}

// 120 s of music, silent but for a full-scale 440 Hz burst from 100 s to 110 s: the waveform's tall
// columns are exactly those of the burst; the rest is a flat line; nothing is read past the music's end.
TEST_F(Timeline, WaveformShowsWhereTheMusicIsLoud)
{
    const int rate = 44100, seconds = 120;
    std::vector<int16_t> pcm((size_t)rate * seconds * 2, 0);
    for (size_t f = (size_t)rate * 100; f < (size_t)rate * 110; f++)
        pcm[2 * f] = pcm[2 * f + 1] = (int16_t)(30000 * std::sin(2 * M_PI * 440 * f / rate));
    TIMELINE_SetMusic(pcm.data(), pcm.size() * 2);
    for (int width : {800, 1280, 3840}) {
        TIMELINE_Compose(view(105000, 1, width, H), t.get());
        const TIMELINE_LAYOUT l = TIMELINE_Layout(width, H);
        const auto wave = of_kind(*t, TL_WAVE);
        EXPECT_EQ(wave.size(), (size_t)(l.right - l.left)) << "a column a pixel";
        const float burst0 = TIMELINE_XOf(l, 100000), burst1 = TIMELINE_XOf(l, 110000);
        const float full = l.wave_y1 - l.wave_y0;
        // Bins are 129 ms wide: the columns at the burst's edges may show part of a bin.
        const float edge = (float)(l.right - l.left) * 130 / MUSICLENGTH + 1;
        int tall = 0;
        for (const auto &r : wave) {
            EXPECT_GE(r.y0, l.wave_y0);
            EXPECT_LE(r.y1, l.wave_y1);
            const float mid = (r.x0 + r.x1) / 2;
            if (mid > burst0 + edge && mid < burst1 - edge)
                EXPECT_GT(r.y1 - r.y0, 0.85f * full) << width << " x " << r.x0;
            if (mid < burst0 - edge || mid > burst1 + edge)
                EXPECT_LE(r.y1 - r.y0, 1.01f) << width << " x " << r.x0;
            tall += r.y1 - r.y0 > 1.01f;
        }
        EXPECT_NEAR(tall, burst1 - burst0, 2 * edge + 1) << width;
    }
    TIMELINE_SetMusic(nullptr, 0);
    TIMELINE_Compose(view(105000), t.get());
    EXPECT_TRUE(of_kind(*t, TL_WAVE).empty()) << "no music, no waveform";
}

// A pattern line with its number at every pattern start; row lines as fine as reads well (4 pixels
// apart or more), at row starts.
TEST_F(Timeline, GridLinesLieAtPatternAndRowStarts)
{
    const struct {
        int width, height;
        int rows;   // rows between row lines
        int every;  // patterns between numbers
    } cases[] = {{320, 180, 0, 2}, {800, 600, 16, 2}, {1280, 720, 16, 1}, {3840, 2160, 4, 1}};
    for (const auto &c : cases) {
        TIMELINE_Compose(view(0, 1, c.width, c.height), t.get());
        const TIMELINE_LAYOUT l = TIMELINE_Layout(c.width, c.height);
        const auto patterns = of_kind(*t, TL_PATTERN);
        ASSERT_EQ(patterns.size(), 39u) << c.width;
        for (int p = 0; p < 39; p++) {
            const float x = l.left + (l.right - l.left) * (float)(p * 6857) / 264000;
            EXPECT_EQ(patterns[p].x0, std::floor(x)) << c.width << " pattern " << p;
            EXPECT_EQ(SHOW_PatternOf(TIMELINE_TimeAt(l, (int)patterns[p].x0 + 1)), p) << c.width;
            const std::string number = text_at(*t, patterns[p].x0 + l.scale, l.numbers_y);
            EXPECT_EQ(number, p % c.every ? "" : std::to_string(p)) << c.width << " pattern " << p;
        }
        const auto rows = of_kind(*t, TL_ROW);
        if (c.rows == 0) {
            EXPECT_TRUE(rows.empty()) << c.width;
            continue;
        }
        // Pattern 38 is cut at the show's end after row 32.
        EXPECT_EQ(rows.size(), (size_t)(38 * (64 / c.rows - 1) + 32 / c.rows)) << c.width;
        // Row r of pattern p starts r x 107.14 ms into it (rounded up to a whole ms).
        size_t i = 0;
        for (int p = 0; p < 39; p++)
            for (int r = c.rows; r < 64 && i < rows.size(); r += c.rows) {
                const int ms = p * 6857 + (int)std::ceil(r * 107.14);
                if (ms >= 264000)
                    break;
                const float x = l.left + (l.right - l.left) * (float)ms / 264000;
                EXPECT_NEAR(rows[i].x0, std::floor(x), 1) << c.width << " pattern " << p << " row " << r;
                if (i > 0)
                    EXPECT_GE(rows[i].x0 - rows[i - 1].x0, 3) << c.width;
                i++;
            }
    }
}

struct Note {
    int32_t ticks;
    uint8_t type, track, note;
};

std::vector<uint8_t> events(const std::vector<Note> &notes)
{
    std::vector<uint8_t> b;
    for (const Note &n : notes) {
        for (int i = 0; i < 4; i++)
            b.push_back((uint8_t)((uint32_t)n.ticks >> (8 * i)));
        b.insert(b.end(), {n.type, n.track, n.note, 0});
    }
    return b;
}

// A tick per note start on its track's row; pads, tracks past the last and notes past the end are
// left out, and notes in one pixel column of one track make one tick.
TEST_F(Timeline, NoteStartsAreTicksOnTheirTracks)
{
    const int p5 = 24 * 64 * 5, p10 = 24 * 64 * 10;  // ticks at patterns 5 and 10
    const std::vector<uint8_t> bytes = events({{p5, 1, 0, 60},
                                               {p5 + 1, 1, 0, 62},  // the same column
                                               {p5 + 1, 1, 4, 40},
                                               {p10, 1, 26, 70},
                                               {p10, 0, 3, 0},       // a pad
                                               {p10, 1, 27, 70},     // no such track
                                               {60000, 1, 2, 50}});  // 268 s: past the end
    SYNC_SetEvents(bytes.data(), bytes.size());
    TIMELINE_Compose(view(0), t.get());
    const TIMELINE_LAYOUT l = TIMELINE_Layout(W, H);
    const int row = (l.notes_y1 - l.notes_y0) / SYNC_NOTETRACKS;
    const auto ticks = of_kind(*t, TL_NOTE);
    const struct {
        int ticks, track;
    } want[] = {{p5, 0}, {p5 + 1, 4}, {p10, 26}};
    ASSERT_EQ(ticks.size(), std::size(want));
    for (size_t i = 0; i < ticks.size(); i++) {
        EXPECT_EQ(ticks[i].x0, std::floor(TIMELINE_XOf(l, (int)(want[i].ticks * SYNC_TICK_MS)))) << i;
        EXPECT_EQ(ticks[i].y0, l.notes_y0 + want[i].track * row) << i;
        EXPECT_EQ(ticks[i].y1 - ticks[i].y0, row) << i;
    }
}

}  // namespace
