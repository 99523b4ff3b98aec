// The widget kinds at work: the pointer test and what a click does to each kind, groups walking their
// members, progress values, pictures that do not load, textures given back, and callbacks that end
// their own set while it is busy with an event.
#include "scratch_dir.h"
#include "wdg_fixture.h"

#include <cstdio>
#include <string>
#include <vector>

using wdgfx::Bytes4;
using wdgfx::mouse;

namespace {

struct Call {
    int id, type, x, y;
};
std::vector<Call> calls;

int record(wdgi_t *item, wm_event_t *ev)
{
    calls.push_back({item->id, ev->type, ev->mouse.x, ev->mouse.y});
    return 0;
}

// Mouse calls of items other than the window.
std::vector<Call> itemCalls()
{
    std::vector<Call> v;
    for (const Call &c : calls)
        if (c.id != 0 && c.type == WMMOUSEEVENT)
            v.push_back(c);
    return v;
}

class WdgKinds : public WdgTest {
protected:
    void SetUp() override
    {
        WdgTest::SetUp();
        calls.clear();
    }
    // The set shown, with the recording callback on every item.
    wdgList *shown(const std::string &body)
    {
        wdgList *l = load(body);
        if (!l)
            return nullptr;
        EXPECT_EQ(wdgSetDefaultEventCB(l, record), 0);
        EXPECT_EQ(wdgShow(l), 0);
        calls.clear();
        return l;
    }
};

// Every clickable kind at x 20..60, y 30..50: the edges themselves are outside.
TEST_F(WdgKinds, PointerTestIsStrictOnAllSides)
{
    const char *kinds[] = {
        R"(<BUTTON ID="7" X="20" Y="30" WIDTH="40" HEIGHT="20" FONTID="1"/>)",
        R"(<CHECKBOX ID="7" X="20" Y="30" WIDTH="40" HEIGHT="20" FONTID="1"/>)",
        R"(<RADIOBUTTON ID="7" X="20" Y="30" WIDTH="40" HEIGHT="20" FONTID="1"/>)",
        R"(<PROGRESS ID="7" X="20" Y="30" WIDTH="40" HEIGHT="20"/>)",
        R"(<IMG ID="7" X="20" Y="30" WIDTH="40" HEIGHT="20"/>)",
    };
    struct Point {
        int x, y;
        bool inside;
    } points[] = {
        {20, 40, false}, {21, 40, true}, {59, 40, true},  {60, 40, false}, {40, 30, false},
        {40, 31, true},  {40, 49, true}, {40, 50, false}, {21, 31, true},  {59, 49, true},
    };
    for (const char *kind : kinds) {
        SCOPED_TRACE(kind);
        wdgList *l = shown(std::string(R"(<WINDOW WIDTH="100" HEIGHT="100"/>)") + wdgfx::kFont1 + kind);
        ASSERT_NE(l, nullptr);
        wdgi_t *it = wdgGetByID(l, 7);
        ASSERT_NE(it, nullptr);
        for (const Point &p : points) {
            SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
            calls.clear();
            deliver(l, mouse(p.x, p.y));
            EXPECT_EQ(it->over, p.inside ? 1 : 0);
            EXPECT_EQ(itemCalls().size(), p.inside ? 1u : 0u);
        }
        // Disabled or hidden, the item takes no mouse event at all.
        deliver(l, mouse(40, 40));
        ASSERT_EQ(it->over, 1);
        for (int (*off)(wdgi_t *) : {wdgDisableWidget, wdgHideWidget}) {
            calls.clear();
            off(it);
            deliver(l, mouse(40, 40, WMLEFTDOWN, 1));
            deliver(l, mouse(90, 90));
            EXPECT_TRUE(itemCalls().empty());
            EXPECT_EQ(it->over, 1) << "left as it was";
            EXPECT_EQ(it->value_int, 0);
            EXPECT_EQ(it->pressed, 0);
            wdgEnableWidget(it);
            wdgShowWidget(it);
        }
        unload(l);
    }
}

// Places and sizes a caller gives at the ends of the integer range: the test is exact, nothing wraps.
TEST_F(WdgKinds, PointerTestAtTheEndsOfTheRange)
{
    const int top = 2147483647, bottom = -2147483647 - 1;
    struct Case {
        int x, y, w, h;
        int px, py;
        bool inside;
    } cases[] = {
        {2147483600, 0, 100, 10, 2147483646, 5, true},
        {2147483600, 0, 100, 10, 2147483600, 5, false},
        {10, 10, top, top, top, top, true},
        {bottom, bottom, -1, -1, bottom + 1, bottom + 1, false},
        {bottom, bottom, 10, 10, bottom + 1, bottom + 1, true},
        {0, top, top, top, 5, top, false},
    };
    wdgList *l = load(R"(<WINDOW WIDTH="50" HEIGHT="50"/><BUTTON ID="7"/>)");
    ASSERT_NE(l, nullptr);
    wdgi_t *b = wdgGetByID(l, 7);
    ASSERT_NE(b, nullptr);
    wdgSetEventCB(b, record);
    b->show = 1;  // not drawn: only the pointer test is asked
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " " << c.w << " x " << c.h);
        ASSERT_EQ(wdgSetPos(b, c.x, c.y), 0);
        ASSERT_EQ(wdgSetSize(b, c.w, c.h), 0);
        calls.clear();
        deliver(l, mouse(c.px, c.py, WMLEFTDOWN, 1));
        EXPECT_EQ(b->over, c.inside ? 1 : 0);
        EXPECT_EQ(b->pressed, c.inside ? 1 : 0);
        EXPECT_EQ(itemCalls().size(), c.inside ? 1u : 0u);
    }
}

// Every kind placed and sized at the ends of the range, with heights made from extreme ASPECTs: shown,
// drawn and pointed at without a value wrapping (the sanitizers end the test on any). Sizes a real
// dialog could have stay as given.
TEST_F(WdgKinds, ExtremePlacesAndSizesDrawCleanly)
{
    const std::string far = R"( X="2147483647" Y="-2147483648" WIDTH="-2147483648" HEIGHT="2147483647" )",
                      low = R"( X="-2147483648" Y="2147483647" WIDTH="2147483647" )";
    std::string body = std::string(R"(<WINDOW WIDTH="64" HEIGHT="48"/>)") + wdgfx::kFont1 +
                       R"(<STYLE ID="2" FONT-PATH="$SANS" FONT-SIZE="12" FONT-ENCODING="UTF8"/>
                          <LINE X="-2147483648" Y="-2147483648" X2="2147483647" Y2="2147483647"/>
                          <LABEL ID="3" X="6000" Y="-7000" WIDTH="30" TITLE="x" FONTID="1"/>)";
    for (const std::string &place : {far, low})
        for (const char *kind : {R"(<FRAME ASPECT="1e30")", R"(<FRAME ASPECT="nan")", R"(<FRAME ASPECT="-inf")",
                                 R"(<LABEL HEIGHT="5" TITLE="x" FONTID="1")", R"(<BUTTON TITLE="x" FONTID="1")",
                                 R"(<BUTTON SRC="button.png")", R"(<CHECKBOX TITLE="x" FONTID="1")",
                                 R"(<RADIOBUTTON TITLE="x" FONTID="1")", R"(<PROGRESS STYLE="2" VALUE="0.5")",
                                 R"(<IMG SRC="picture.png" ASPECT="inf")", R"(<IMG SRC="picture.png" ASPECT="1e30")"})
            body += kind + place + "/>";
    wdgList *l = shown(body);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(items(l).size(), 25u) << "only the two labels, whose text bitmaps cannot be that wide, drop out";
    EXPECT_EQ(wdgDraw(l), 0);
    for (wdgi_t *it : items(l))
        for (wm_event_t ev : {mouse(it->x + 1, it->y + 1, WMLEFTDOWN, 1), mouse(2147483647, -2147483647)})
            deliver(l, ev);
    EXPECT_EQ(wdgDraw(l), 0);
    wdgi_t *label = wdgGetByID(l, 3);
    EXPECT_EQ(label->x, 6000);
    EXPECT_EQ(label->y, -7000);
}

// What one mouse event inside does, kind by kind. Every event of the sequence goes to the same item.
TEST_F(WdgKinds, MouseEventsInside)
{
    struct Step {
        int button, left;
        bool inside;
        int over, pressed, value;
    };
    struct Case {
        const char *element;
        std::vector<Step> steps;
    } cases[] = {
        {R"(<BUTTON ID="7" X="10" Y="10" WIDTH="40" HEIGHT="20" FONTID="1"/>)",
         {{WMBUTTONNONE, 0, true, 1, 0, 0},
          {WMLEFTDOWN, 1, true, 1, 1, 0},
          {WMBUTTONNONE, 1, true, 1, 1, 0},
          {WMLEFTUP, 0, true, 1, 0, 0},
          {WMLEFTDOWN, 1, true, 1, 1, 0},
          {WMBUTTONNONE, 1, false, 0, 0, 0}}},
        {R"(<PROGRESS ID="7" X="10" Y="10" WIDTH="40" HEIGHT="20"/>)",
         {{WMLEFTDOWN, 1, true, 1, 1, 0}, {WMBUTTONNONE, 0, true, 1, 0, 0}, {WMLEFTDOWN, 1, false, 0, 0, 0}}},
        // Ticked from the file; every event with the left button held toggles, motion included.
        {R"(<CHECKBOX ID="7" X="10" Y="10" WIDTH="40" HEIGHT="20" FONTID="1" VALUE="1"/>)",
         {{WMBUTTONNONE, 0, true, 1, 0, 1},
          {WMLEFTDOWN, 1, true, 1, 0, 0},
          {WMLEFTUP, 0, true, 1, 0, 0},
          {WMLEFTDOWN, 1, true, 1, 0, 1},
          {WMBUTTONNONE, 1, true, 1, 0, 0},
          {WMLEFTDOWN, 1, false, 0, 0, 0},
          {WMRIGHTDOWN, 0, true, 1, 0, 0}}},
        {R"(<RADIOBUTTON ID="7" X="10" Y="10" WIDTH="40" HEIGHT="20" FONTID="1"/>)",
         {{WMLEFTDOWN, 1, false, 0, 0, 0}, {WMLEFTDOWN, 1, true, 1, 0, 1}, {WMLEFTDOWN, 1, true, 1, 0, 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.element);
        wdgList *l = shown(std::string(R"(<WINDOW WIDTH="100" HEIGHT="100"/>)") + wdgfx::kFont1 + c.element);
        ASSERT_NE(l, nullptr);
        wdgi_t *it = wdgGetByID(l, 7);
        ASSERT_NE(it, nullptr);
        int n = 0;
        for (const Step &s : c.steps) {
            SCOPED_TRACE(n++);
            calls.clear();
            deliver(l, s.inside ? mouse(20, 20, s.button, s.left) : mouse(80, 80, s.button, s.left));
            EXPECT_EQ(it->over, s.over);
            EXPECT_EQ(it->pressed, s.pressed);
            EXPECT_EQ(it->value_int, s.value);
            // The callback sees the kind's new state.
            ASSERT_EQ(itemCalls().size(), s.inside ? 1u : 0u);
        }
        unload(l);
    }
}

// Radio buttons form groups by GID; without one they share group 0.
TEST_F(WdgKinds, RadioButtonsSelectWithinTheirGroup)
{
    wdgList *l = shown(std::string(R"(<WINDOW WIDTH="200" HEIGHT="200"/>)") + wdgfx::kFont1 + R"(
        <RADIOBUTTON ID="21" GID="2" X="0" Y="0" WIDTH="50" HEIGHT="20" FONTID="1" VALUE="1"/>
        <RADIOBUTTON ID="22" GID="2" X="0" Y="20" WIDTH="50" HEIGHT="20" FONTID="1" VALUE="1"/>
        <RADIOBUTTON ID="23" GID="2" X="0" Y="40" WIDTH="50" HEIGHT="20" FONTID="1"/>
        <RADIOBUTTON ID="31" GID="3" X="60" Y="0" WIDTH="50" HEIGHT="20" FONTID="1" VALUE="1"/>
        <RADIOBUTTON ID="32" GID="3" X="60" Y="20" WIDTH="50" HEIGHT="20" FONTID="1"/>
        <RADIOBUTTON ID="41" X="120" Y="0" WIDTH="50" HEIGHT="20" FONTID="1" VALUE="1"/>
        <RADIOBUTTON ID="42" X="120" Y="20" WIDTH="50" HEIGHT="20" FONTID="1"/>
        <CHECKBOX ID="50" X="120" Y="60" WIDTH="50" HEIGHT="20" FONTID="1" VALUE="1"/>)");
    ASSERT_NE(l, nullptr);
    auto values = [&] {
        std::string s;
        for (int id : {21, 22, 23, 31, 32, 41, 42, 50})
            s += char('0' + wdgGetValueInt(wdgGetByID(l, id)));
        return s;
    };
    EXPECT_EQ(values(), "01010101") << "of two selected in the file the last one wins";
    struct Click {
        int x, y;
        const char *after;
    } clicks[] = {
        {25, 50, "00110101"},   // 23: 21 and 22 cleared, group 3 untouched
        {85, 30, "00101101"},   // 32
        {145, 30, "00101011"},  // 42: the group without GID; the checkbox is no radio button
        {145, 30, "00101011"},  // again: stays selected
    };
    for (const Click &c : clicks) {
        deliver(l, mouse(c.x, c.y, WMLEFTDOWN, 1));
        EXPECT_EQ(values(), c.after) << c.x << ", " << c.y;
    }
}

// The IMG hands later items the pointer relative to its own corner; earlier items saw it unchanged.
TEST_F(WdgKinds, ImgRewritesThePointerForLaterItems)
{
    wdgList *l = shown(std::string(R"(<WINDOW WIDTH="200" HEIGHT="200"/>)") + wdgfx::kFont1 + R"(
        <BUTTON ID="11" X="0" Y="0" WIDTH="100" HEIGHT="100" FONTID="1"/>
        <IMG ID="12" X="10" Y="20" WIDTH="80" HEIGHT="60"/>
        <BUTTON ID="13" X="0" Y="0" WIDTH="100" HEIGHT="100" FONTID="1"/>
        <IMG ID="14" X="100" Y="100" WIDTH="50" HEIGHT="50"/>)");
    ASSERT_NE(l, nullptr);
    deliver(l, mouse(40, 50));
    std::vector<Call> got = itemCalls();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].id, 11);
    EXPECT_EQ(got[0].x, 40);
    EXPECT_EQ(got[0].y, 50);
    EXPECT_EQ(got[1].id, 12);
    EXPECT_EQ(got[1].x, 29);  // the IMG's own callback already sees the new place
    EXPECT_EQ(got[1].y, 29);
    EXPECT_EQ(got[2].id, 13);
    EXPECT_EQ(got[2].x, 29);
    EXPECT_EQ(got[2].y, 29);
    // Outside the IMG nothing is rewritten.
    calls.clear();
    deliver(l, mouse(95, 95));
    got = itemCalls();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].id, 13);
    EXPECT_EQ(got[1].x, 95);
}

// Groups 20 (5, 7, 9) and 7 (11, 12): a nested group takes the event and ends its parent's walk.
TEST_F(WdgKinds, GroupsPassTheirStateToMembers)
{
    wdgList *l = shown(std::string(R"(<WINDOW WIDTH="100" HEIGHT="100"/>)") + wdgfx::kFont1 + R"(
        <BUTTON ID="5" X="0" Y="0" WIDTH="40" HEIGHT="40" FONTID="1"/>
        <CHECKBOX ID="9" X="50" Y="50" WIDTH="40" HEIGHT="40" FONTID="1"/><LINE ID="11"/><FRAME ID="12"/>
        <GROUP ID="7" WID="11" WID="12"/>
        <GROUP ID="20" WID="5" WID="404" WID="7" WID="9"/>)");
    ASSERT_NE(l, nullptr);
    wdgi_t *group = wdgGetByID(l, 20);
    auto state = [&](int32_t wdgi_t::*flag) {
        std::string s;
        for (int id : {5, 9, 11, 12})
            s += char('0' + wdgGetByID(l, id)->*flag);
        return s;
    };
    ASSERT_EQ(state(&wdgi_t::show), "1111");
    EXPECT_EQ(wdgHideWidget(group), 0);
    EXPECT_EQ(state(&wdgi_t::show), "0100") << "9 comes after the nested group and stays";
    EXPECT_EQ(wdgDisableWidget(group), 0);
    EXPECT_EQ(state(&wdgi_t::disabled), "1011");
    EXPECT_EQ(wdgEnableWidget(group), 0);
    EXPECT_EQ(state(&wdgi_t::disabled), "0000");
    EXPECT_EQ(wdgShowWidget(group), 0);
    EXPECT_EQ(state(&wdgi_t::show), "1111");
    EXPECT_EQ(wdgDraw(l), 0);
    EXPECT_EQ(wdgHideWidget(wdgGetByID(l, 7)), 0);
    EXPECT_EQ(state(&wdgi_t::show), "1100");
    // A member disabled by its group takes no click; the one after the nested group still does.
    EXPECT_EQ(wdgDisableWidget(group), 0);
    calls.clear();
    deliver(l, mouse(10, 10, WMLEFTDOWN, 1));
    EXPECT_TRUE(itemCalls().empty());
    deliver(l, mouse(60, 60, WMLEFTDOWN, 1));
    ASSERT_EQ(itemCalls().size(), 1u);
    EXPECT_EQ(itemCalls()[0].id, 9);
}

// Groups that list themselves or each other, or nest deeper than any dialog would, still end.
TEST_F(WdgKinds, GroupLoopsEnd)
{
    std::string chain;
    for (int i = 100; i < 300; i++)
        chain += "<GROUP ID=\"" + std::to_string(i) + "\" WID=\"" + std::to_string(i + 1) + "\" WID=\"5\"/>";
    struct Case {
        const char *what;
        std::string groups;
        int start;
        const char *hidden;  // of items 5 and 6; null: only that the walk ends
    } cases[] = {
        {"a group listing itself", R"(<GROUP ID="1" WID="1" WID="5"/>)", 1, "10"},
        {"itself only", R"(<GROUP ID="1" WID="1"/>)", 1, "00"},
        {"two groups listing each other", R"(<GROUP ID="1" WID="2" WID="5"/><GROUP ID="2" WID="1" WID="6"/>)", 1, "01"},
        {"a ring of three", R"(<GROUP ID="1" WID="2"/><GROUP ID="2" WID="3"/><GROUP ID="3" WID="1" WID="5"/>)", 1,
         "10"},
        {"a chain of two hundred", chain, 100, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        wdgList *l = shown(R"(<WINDOW WIDTH="100" HEIGHT="100"/><LINE ID="5"/><LINE ID="6"/>)" + c.groups);
        ASSERT_NE(l, nullptr);
        wdgi_t *g = wdgGetByID(l, c.start);
        ASSERT_NE(g, nullptr);
        for (int (*op)(wdgi_t *) : {wdgHideWidget, wdgDisableWidget, wdgEnableWidget, wdgDrawWidget})
            EXPECT_EQ(op(g), 0);
        std::string hidden;
        for (int id : {5, 6})
            hidden += wdgGetByID(l, id)->show ? '0' : '1';
        if (c.hidden) {
            EXPECT_EQ(hidden, c.hidden);
        }
        EXPECT_EQ(wdgShow(l), 0);
        EXPECT_EQ(wdgDraw(l), 0);
        EXPECT_EQ(wdgHide(l), 0);
        unload(l);
    }
}

// The bar and the text of a progress item at x 20, y 20, 203 wide (200 inside), 40 high.
TEST_F(WdgKinds, ProgressShowsAnyValueWithinItsBox)
{
    struct Case {
        const char *value;
        float set;  // given by the caller instead, when value is null
        int bar;
        const char *text;
    } cases[] = {
        {"0.4", 0, 80, "40.0%"},       {"1.5", 0, 200, "150.0%"},        {nullptr, -0.2f, 0, "-20.0%"},
        {"0.0", 0, 0, "0.0%"},         {"1.0", 0, 200, "100.0%"},        {nullptr, 1e12f, 200, nullptr},
        {nullptr, -1e12f, 0, nullptr}, {nullptr, 3.4e38f, 200, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value ? c.value : std::to_string(c.set));
        std::string value = c.value ? std::string(" VALUE=\"") + c.value + "\"" : "";
        wdgList *l = shown(R"(<WINDOW WIDTH="260" HEIGHT="100" BGCOLOR="000000FF"/>
            <STYLE ID="1" FONT-PATH="$SANS" FONT-SIZE="14" FONT-ENCODING="ISO-8859-1" FC="FF0000FF" BC="0000FFFF"
                   TC="FFFFFFFF" BAC="00FF00FF"/>
            <PROGRESS ID="2" X="20" Y="20" WIDTH="203" HEIGHT="40" STYLE="1")" +
                           value + "/>");
        ASSERT_NE(l, nullptr);
        wdgi_t *p = wdgGetByID(l, 2);
        ASSERT_NE(p, nullptr);
        if (!c.value)
            p->value_float = c.set;
        drawKept(l);
        // Row 24 lies in the bar's band and above the text.
        int bar = 0;
        for (int x = 22; x < 222; x++)
            bar += pixel(l, x, 24) == Bytes4{255, 0, 0, 255};
        EXPECT_EQ(bar, c.bar);
        EXPECT_EQ(pixel(l, 21, 24), (Bytes4{0, 0, 255, 255})) << "background left of the bar";
        EXPECT_EQ(pixel(l, 20, 24), (Bytes4{0, 255, 0, 255})) << "border";
        // The text is the value's first characters, never more than its buffer holds.
        char want[64];
        snprintf(want, sizeof want, "%.1f%%", double(p->value_float * 100.0f));
        std::string text = c.text ? c.text : std::string(want).substr(0, 15);
        if (c.text) {
            EXPECT_EQ(text, want);
        }
        txBitmap *scratch = txCreateDummy(TXRGBA, 512, 64);
        int w = 0, h = 0;
        ASSERT_EQ(ftRender(p->style.font, scratch, text.c_str(), &w, &h), 0);
        txFree(&scratch);
        EXPECT_EQ(p->title_w, w) << text;
        EXPECT_EQ(p->title_h, h);
        unload(l);
    }
}

// A picture file that does not decode (or is not there) leaves the item's size as given and draws nothing.
TEST_F(WdgKinds, PicturesThatDoNotLoad)
{
    ScratchDir dir("orv-wdg-");
    const std::string junk = dir.path("junk.png");
    FILE *f = fopen(junk.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("not a picture at all", f);
    fclose(f);
    struct Case {
        const char *kind;
        std::string src;
        int w, h;
        bool drawn;
    } cases[] = {
        {"IMG", junk, 30, 20, false},           {"IMG", dir.path("missing.png"), 30, 20, false},
        {"BUTTON", junk, 30, 20, false},        {"IMG", "picture.png", 30, 20, true},
        {"BUTTON", "button.png", 96, 28, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.src);
        wdgList *l =
            shown(std::string(R"(<WINDOW WIDTH="100" HEIGHT="60" BGCOLOR="000000FF"/><)") + c.kind +
                  R"( ID="2" X="10" Y="10" WIDTH="30" HEIGHT="20" FGCOLOR="FFFFFFFF" SRC=")" + c.src + R"("/>)");
        ASSERT_NE(l, nullptr);
        wdgi_t *it = wdgGetByID(l, 2);
        ASSERT_NE(it, nullptr);
        EXPECT_EQ(it->w, c.w);
        EXPECT_EQ(it->h, c.h);
        EXPECT_EQ(it->bmp != nullptr, c.drawn);
        drawKept(l);
        EXPECT_EQ(pixel(l, 15, 15) != (Bytes4{0, 0, 0, 255}), c.drawn);
        unload(l);
    }
}

// Sizes the IMG takes from its picture (64 x 32).
TEST_F(WdgKinds, ImgSizeFromItsPicture)
{
    struct Case {
        const char *attrs;
        int w, h;
    } cases[] = {
        {"", 64, 32},
        {R"(WIDTH="128")", 128, 64},
        {R"(WIDTH="128" ASPECT="0.5")", 128, 32},
        {R"(WIDTH="1")", 1, 32},  // half a pixel high would be none: the picture's height
        {R"(HEIGHT="10")", 64, 10},
        {R"(WIDTH="7" HEIGHT="9")", 7, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.attrs);
        wdgList *l =
            shown(std::string(R"(<WINDOW WIDTH="100" HEIGHT="60"/><IMG ID="2" SRC="picture.png" )") + c.attrs + "/>");
        ASSERT_NE(l, nullptr);
        wdgi_t *it = wdgGetByID(l, 2);
        EXPECT_EQ(it->w, c.w);
        EXPECT_EQ(it->h, c.h);
        unload(l);
    }
}

// The image button's picture holds four states stacked: normal, pointer over, pressed, disabled.
TEST_F(WdgKinds, ImageButtonShowsItsState)
{
    const Bytes4 normal{46, 120, 200, 255}, over{80, 160, 240, 255}, pressed{20, 70, 130, 255},
        disabled{110, 110, 110, 255};
    wdgList *l = shown(
        R"(<WINDOW WIDTH="200" HEIGHT="100"/><BUTTON ID="2" X="50" Y="40" SRC="button.png" FGCOLOR="FFFFFFFF"/>)");
    ASSERT_NE(l, nullptr);
    wdgi_t *b = wdgGetByID(l, 2);
    ASSERT_EQ(b->w, 96);
    ASSERT_EQ(b->h, 28);
    struct Step {
        const char *what;
        wm_event_t ev;
        int (*op)(wdgi_t *);
        Bytes4 shows;
    } steps[] = {
        {"at rest", mouse(10, 10), nullptr, normal},
        {"pointer over", mouse(60, 50), nullptr, over},
        {"pressed", mouse(60, 50, WMLEFTDOWN, 1), nullptr, pressed},
        {"released", mouse(60, 50, WMLEFTUP, 0), nullptr, over},
        {"disabled", mouse(60, 50, WMLEFTDOWN, 1), wdgDisableWidget, disabled},
        {"disabled, pointer gone", mouse(10, 10), nullptr, disabled},
        {"enabled again", mouse(10, 10), wdgEnableWidget, normal},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        if (s.op)
            s.op(b);
        deliver(l, s.ev);
        drawKept(l);
        EXPECT_EQ(pixel(l, 55, 54), s.shows);  // inside the fill, beside the mark
    }
}

// Unloading a set gives back every texture its items made, in the GL as in the texture manager.
TEST_F(WdgKinds, UnloadDeletesTheTextures)
{
    wdgList *l = shown(std::string(R"(<WINDOW WIDTH="100" HEIGHT="60" BG="picture.png"/>)") + wdgfx::kFont1 +
                       R"(<LABEL ID="2" TITLE="text" FONTID="1"/><IMG ID="3" SRC="picture.png"/>
                          <CHECKBOX ID="4" TITLE="box" FONTID="1"/><BUTTON ID="5" SRC="button.png"/>
                          <PROGRESS ID="6"/>)");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(wdgDraw(l), 0);
    std::vector<GLuint> names;
    for (SYS_List_t *n = TM.TM_List; n; n = n->next)
        names.push_back(static_cast<TM_Node_t *>(n->data)->hnd);
    EXPECT_EQ(names.size(), 5u) << "picture.png, button.png and three text textures";
    unload(l);
    EXPECT_EQ(TM.TM_List, nullptr);
    // A window of another set shares the textures' name space: none of them may still be there.
    wdgList *other = shown(R"(<WINDOW WIDTH="20" HEIGHT="20"/>)");
    ASSERT_NE(other, nullptr);
    wmActiveGLPlane(windowOf(other));
    for (GLuint t : names)
        EXPECT_FALSE(glIsTexture(t)) << "texture " << t << " was not deleted";
}

// A picture named anew replaces the old one; a text button keeps its text (and gives it back at unload).
TEST_F(WdgKinds, TextureNamedAnew)
{
    wdgList *l = shown(std::string(R"(<WINDOW WIDTH="100" HEIGHT="60"/>)") + wdgfx::kFont1 +
                       R"(<IMG ID="3" SRC="picture.png"/><BUTTON ID="5" SRC="picture.png"/>
                          <BUTTON ID="6" TITLE="text" FONTID="1"/>)");
    ASSERT_NE(l, nullptr);
    auto names = [] {
        std::vector<std::string> v;
        for (SYS_List_t *n = TM.TM_List; n; n = n->next)
            v.push_back(static_cast<TM_Node_t *>(n->data)->name);
        return v;
    };
    ASSERT_EQ(wdgSetTextureName(wdgGetByID(l, 3), "button.png"), 0);
    ASSERT_EQ(wdgSetTextureName(wdgGetByID(l, 5), "button.png"), 0);
    EXPECT_NE(wdgGetByID(l, 3)->bmp, nullptr) << "the new picture is loaded at once";
    EXPECT_EQ(wdgGetByID(l, 5)->h, 112 / 4) << "a state quarter of the new 96 x 112 picture";
    ASSERT_EQ(wdgSetTextureName(wdgGetByID(l, 6), "button.png"), 0);
    EXPECT_EQ(wdgDraw(l), 0);
    for (const std::string &n : names())
        EXPECT_NE(n, "picture.png") << "the old picture stays loaded";
    unload(l);  // the fixture checks that nothing is left
}

// A callback that ends its own set while the set is busy: the set goes when the busy call returns.
wdgList *ending;
int unloadOwnSet(wdgi_t *item, wm_event_t *ev)
{
    record(item, ev);
    if (ending && item->widget_list == ending) {
        wdgList *l = ending;
        ending = nullptr;
        EXPECT_EQ(wdgUnload(l), 0);
    }
    return 0;
}

TEST_F(WdgKinds, CallbackMayUnloadItsOwnSet)
{
    struct Case {
        const char *what;
        int callbackOn;  // id of the item whose callback ends the set
        void (*busy)(WdgKinds *, wdgList *);
    } cases[] = {
        {"a click on a button", 3,
         [](WdgKinds *t, wdgList *l) {
             wdgShow(l);
             t->deliver(l, mouse(20, 20, WMLEFTDOWN, 1));
         }},
        {"the window shown", 0, [](WdgKinds *, wdgList *l) { wdgShow(l); }},
        {"the window drawn by the set", 0,
         [](WdgKinds *, wdgList *l) {
             wdgi_t *w = wdgGetByType(l, WDG_WINDOW);
             wdg_callback_t cb = w->event_callback;
             w->event_callback = nullptr;
             wdgShow(l);
             w->event_callback = cb;
             wdgDraw(l);
         }},
        {"the window drawn alone", 0,
         [](WdgKinds *, wdgList *l) {
             wdgi_t *w = wdgGetByType(l, WDG_WINDOW);
             wdg_callback_t cb = w->event_callback;
             w->event_callback = nullptr;
             wdgShowWidget(w);
             w->event_callback = cb;
             wdgDrawWidget(w);
         }},
        {"events handled", 0,
         [](WdgKinds *, wdgList *l) {
             wdgi_t *w = wdgGetByType(l, WDG_WINDOW);
             wdg_callback_t cb = w->event_callback;
             w->event_callback = nullptr;
             wdgShow(l);
             w->event_callback = cb;
             wdgHandleEvent(l);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        wdgList *l = load(std::string(R"(<WINDOW WIDTH="100" HEIGHT="60"/>)") + wdgfx::kFont1 +
                          R"(<LABEL ID="2" TITLE="text" FONTID="1"/>
                             <BUTTON ID="3" X="0" Y="0" WIDTH="50" HEIGHT="50" TITLE="end" FONTID="1"/>
                             <CHECKBOX ID="4" X="0" Y="0" WIDTH="50" HEIGHT="50" TITLE="after" FONTID="1"/>)");
        ASSERT_NE(l, nullptr);
        wmHANDLE win = windowOf(l);
        for (wdgi_t *it : items(l))
            it->event_callback = it->id == c.callbackOn ? unloadOwnSet : record;
        forget(l);
        ending = l;
        calls.clear();
        c.busy(this, l);
        if (ending) {
            ADD_FAILURE() << "the callback never ran";
            wdgUnload(ending);
            ending = nullptr;
        }
        EXPECT_FALSE(wdgfx::listedWindow(win)) << "the set's window is still open";
    }
}

}  // namespace
