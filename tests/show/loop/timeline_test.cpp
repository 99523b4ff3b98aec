// The timeline's shapes: the scenes along the bar, the position marker, the loop and the text line.
#include "show/core/clock.h"
#include "show/core/schedule.h"
#include "show/loop/timeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

bool white_marker(const TIMELINE_RECT &r)
{
    return r.r == 1 && r.g == 1 && r.b == 1 && r.x1 - r.x0 < 0.01f;
}

const TIMELINE_RECT *marker(const TIMELINE &t)
{
    for (int i = 0; i < t.rects; i++)
        if (white_marker(t.rect[i]))
            return &t.rect[i];
    return nullptr;
}

std::string all_text(const TIMELINE &t)
{
    std::string s;
    for (int i = 0; i < t.texts; i++)
        s += std::string(t.text[i].text) + "|";
    return s;
}

TEST(Timeline, NothingWhenInvisible)
{
    auto t = std::make_unique<TIMELINE>();
    for (float alpha : {0.0f, -1.0f, std::nanf("")}) {
        TIMELINE_Compose(5000, true, -1, -1, alpha, t.get());
        EXPECT_EQ(t->rects + t->texts, 0) << alpha;
    }
}

TEST(Timeline, MarkerSceneAndTextFollowTheTime)
{
    auto t = std::make_unique<TIMELINE>();
    const struct {
        int time;
        const char *scene;
    } cases[] = {{0, "part01"}, {13714, "part02"}, {45000, "part06"}, {220000, "part17"}, {263999, "end"}};
    for (const auto &c : cases) {
        TIMELINE_Compose(c.time, false, -1, -1, 1, t.get());
        const TIMELINE_RECT *m = marker(*t);
        ASSERT_NE(m, nullptr) << c.time;
        const float want = TIMELINE_LEFT + (TIMELINE_RIGHT - TIMELINE_LEFT) * c.time / MUSICLENGTH;
        EXPECT_NEAR((m->x0 + m->x1) / 2, want, 1e-5) << c.time;
        const std::string text = t->text[t->texts - 1].text;
        EXPECT_EQ(text.rfind(c.scene, 0), 0u) << text;
        const std::string where =
            "pattern " + std::to_string(SHOW_PatternOf(c.time)) + " row " + std::to_string(SHOW_RowOf(c.time));
        EXPECT_NE(text.find(where), std::string::npos) << text;
        EXPECT_EQ(text.find("paused"), std::string::npos);
    }
}

TEST(Timeline, ScenesLieEndToEndAlongTheBarWithTheirNumbers)
{
    auto t = std::make_unique<TIMELINE>();
    TIMELINE_Compose(45000, true, 6, 7, 0.5f, t.get());
    float end = TIMELINE_LEFT;
    int scenes = 0, highlighted = 0;
    for (int i = 0; i < t->rects; i++) {
        const TIMELINE_RECT &r = t->rect[i];
        EXPECT_GE(r.x0, -1);
        EXPECT_LE(r.x1, 1);
        EXPECT_GE(r.y0, -1);
        EXPECT_LE(r.y1, 1);
        EXPECT_LE(r.a, 0.5f);
        if (r.y0 != -0.86f)  // the scene segments share the bar's bottom
            continue;
        EXPECT_NEAR(r.x0, end, 1e-5) << "scene " << scenes;
        end = r.x1;
        highlighted += r.r > 0.9f;
        scenes++;
    }
    EXPECT_EQ(scenes, SCHEDULE_SCENES);
    EXPECT_EQ(highlighted, 1) << "the current scene stands out";
    const std::string text = all_text(*t);
    EXPECT_NE(text.find("01|02|03|"), std::string::npos) << text;
    EXPECT_NE(text.find("|16|"), std::string::npos) << text;
    EXPECT_NE(text.find("paused  loop 6-7"), std::string::npos) << text;
    EXPECT_LE(t->rects, TIMELINE_MAX_RECTS);
}

}  // namespace
