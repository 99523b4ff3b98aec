// Widget sets as loaded: the kinds' defaults, attribute values, what makes an element drop out of its
// set, style copies, group member lists, serial numbers, refused arguments and colour packing.
#include "wdg_fixture.h"

#include "dbg_log.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>

using wdgfx::bytes;
using wdgfx::Bytes4;

namespace {

// Expected colours as the four bytes bytes() returns; kNone marks a colour the kind leaves at
// zero, and the other four are the defaults that recur across kinds.
constexpr Bytes4 kNone{0, 0, 0, 0}, kGrey{121, 129, 142, 255}, kSlate{51, 64, 81, 255}, kNight{33, 43, 59, 255},
    kWhite{255, 255, 255, 255};

// Adds one suite-wide step to WdgTest: naming the debug log file that
// FontKindsLogOnlyItemsThatAreMade reads back.
class WdgSet : public WdgTest {
public:
    // Runs once for the whole suite, before any test's SetUp, so the log is named before any test
    // starts counting memory blocks.
    static void SetUpTestSuite()
    {
        // The base suite setup runs first, so whatever it prepares is in place before the log file
        // is named.
        WdgTest::SetUpTestSuite();
        // The log's file name is a lasting block: there before any test counts its blocks.
        SYS_DbgLogFile((::testing::TempDir() + "wdg_set.log").c_str());
    }
};

// Each kind is loaded alone after a WINDOW and the kFont1 font, and every default it starts with
// is compared: kind code, size, aspect, depth, colours and the three style flags.
TEST_F(WdgSet, KindsStartFromTheirDefaults)
{
    // aspect and depth are compared as floats. Each row shows which kinds default to aspect 1 and
    // which to depth 1.
    struct Case {
        const char *element;
        int kind, w, h;
        float aspect, depth;
        Bytes4 fc, bc, oc, tc;
        // Compared with style.f_background, f_border and f_onmouse. STYLE alone has all three on
        // while keeping every colour at zero.
        int background, border, onmouse;
    } cases[] = {
        {R"(<LINE ID="2"/>)", WDG_LINE, 0, 0, 0, 1, kGrey, kNone, kNone, kNone, 0, 0, 0},
        {R"(<IMG ID="2"/>)", WDG_IMG, 0, 0, 1, 0, kNone, kNone, kNone, kNone, 0, 0, 0},
        {R"(<FRAME ID="2"/>)", WDG_FRAME, 0, 0, 1, 0, kGrey, kSlate, kNone, kNone, 1, 1, 0},
        {R"(<LABEL ID="2" FONTID="1"/>)", WDG_LABEL, 256, 32, 0, 1, kGrey, kNone, kNone, kNone, 0, 0, 0},
        {R"(<BUTTON ID="2" FONTID="1"/>)", WDG_BUTTON, 0, 0, 1, 0, kGrey, kSlate, kGrey, kWhite, 1, 1, 1},
        {R"(<CHECKBOX ID="2" FONTID="1"/>)", WDG_CHECKBOX, 0, 0, 1, 0, kGrey, kSlate, kGrey, kWhite, 1, 1, 1},
        {R"(<RADIOBUTTON ID="2" FONTID="1"/>)", WDG_RADIOBUTTON, 0, 0, 1, 0, kGrey, kSlate, kGrey, kWhite, 1, 1, 1},
        {R"(<PROGRESS ID="2"/>)", WDG_PROGRESS, 0, 0, 0, 1, kGrey, kSlate, kGrey, kWhite, 1, 1, 0},
        {R"(<STYLE ID="2"/>)", WDG_STYLE, 0, 0, 0, 0, kNone, kNone, kNone, kNone, 1, 1, 1},
        {R"(<GROUP ID="2" WID="1"/>)", WDG_GROUP, 0, 0, 0, 0, kNone, kNone, kNone, kNone, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.element);
        // The WINDOW comes first so the item gets the window as parent. FONTID="1" in the text
        // kinds names the font that kFont1 supplies.
        wdgList *l = load(std::string(R"(<WINDOW/>)") + wdgfx::kFont1 + c.element);
        ASSERT_NE(l, nullptr);
        wdgi_t *it = wdgGetByID(l, 2);
        ASSERT_NE(it, nullptr);
        EXPECT_EQ(it->type, c.kind);
        // The item's own type and the type of the widget description it was made from must agree.
        EXPECT_EQ(it->widget->type, c.kind);
        EXPECT_EQ(it->w, c.w);
        EXPECT_EQ(it->h, c.h);
        EXPECT_FLOAT_EQ(it->aspect, c.aspect);
        EXPECT_FLOAT_EQ(it->depth, c.depth);
        EXPECT_EQ(bytes(it->style.fc), c.fc);
        EXPECT_EQ(bytes(it->style.bc), c.bc);
        EXPECT_EQ(bytes(it->style.oc), c.oc);
        EXPECT_EQ(bytes(it->style.tc), c.tc);
        // No kind sets a border colour by default; only a style's BAC fills them, as
        // StyleIsCopiedWhole shows.
        for (const widget_color_t &border : {it->style.btc, it->style.bbc, it->style.blc, it->style.brc})
            EXPECT_EQ(bytes(border), kNone);
        EXPECT_EQ(it->style.f_background, c.background);
        EXPECT_EQ(it->style.f_border, c.border);
        EXPECT_EQ(it->style.f_onmouse, c.onmouse);
        // The parent is the set's window handle. ASetWithoutWindow shows it stays null when no
        // WINDOW precedes the item.
        EXPECT_EQ(it->parent, windowOf(l));
        unload(l);
    }
}

// The test X server's screen is 1280 x 720.
TEST_F(WdgSet, WindowIsCentredWhereNoPlaceIsGiven)
{
    // x and y are where the loader placed the window; w and h are its size. A missing size
    // defaults to 640 x 480.
    struct Case {
        const char *element;
        int x, y, w, h;
    } cases[] = {
        {R"(<WINDOW/>)", 320, 120, 640, 480},
        {R"(<WINDOW WIDTH="200" HEIGHT="100"/>)", 540, 310, 200, 100},
        {R"(<WINDOW X="10" WIDTH="200" HEIGHT="100"/>)", 10, 310, 200, 100},
        {R"(<WINDOW Y="0" WIDTH="200" HEIGHT="100"/>)", 540, 0, 200, 100},
    };
    // Worked example: 640 x 480 centred on 1280 x 720 gives x = (1280 - 640) / 2 = 320 and y =
    // (720 - 480) / 2 = 120. 200 x 100 gives 540 and 310. A given X or Y is kept, and only the
    // other axis is centred.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.element);
        wdgList *l = load(c.element);
        ASSERT_NE(l, nullptr);
        wdgi_t *win = wdgGetByType(l, WDG_WINDOW);
        ASSERT_NE(win, nullptr);
        EXPECT_EQ(win->x, c.x);
        EXPECT_EQ(win->y, c.y);
        EXPECT_EQ(win->w, c.w);
        EXPECT_EQ(win->h, c.h);
        // Every window starts with the kNight background and its background flag on, whatever
        // place or size it was given.
        EXPECT_EQ(bytes(win->style.bc), kNight);
        EXPECT_EQ(win->style.f_background, 1);
        // Asks the window manager for the real window's width, so the size reached the window and
        // not only the item.
        EXPECT_EQ(wmOptions(win->window, WMGETWINDOWWIDTH, 0), c.w);
        unload(l);
    }
}

// One attribute on a LABEL (which takes every general attribute) and where its value lands.
TEST_F(WdgSet, AttributeValues)
{
    // Selects which field of the item a case checks. A LABEL is used because it accepts every
    // general attribute.
    enum Field { INT, FLOAT, TEXT, FG, RESIZE, ENC, FILTER, WIDTH };
    // i holds, depending on field, the integer value, the resize flag, an encoding code, a filter
    // code or a width. f and text serve FLOAT and TEXT, and colour serves FG.
    struct Case {
        const char *attr;
        Field field;
        int i;
        float f;
        const char *text;
        Bytes4 colour;
    } cases[] = {
        {R"(VALUE="12")", INT, 12, 0, nullptr, {}},
        {R"(VALUE="1.5")", FLOAT, 0, 1.5f, nullptr, {}},
        {R"(VALUE="0.40")", FLOAT, 0, 0.4f, nullptr, {}},
        {R"(VALUE="-1")", TEXT, 0, 0, "-1", {}},
        {R"(VALUE="1 2")", TEXT, 0, 0, "1 2", {}},
        {R"(VALUE="abc")", TEXT, 0, 0, "abc", {}},
        {R"(VALUE="")", INT, 0, 0, nullptr, {}},
        {R"(FGCOLOR="ff0000ff")", FG, 0, 0, nullptr, {255, 0, 0, 255}},
        {R"(FGCOLOR="0xFFFFFF80")", FG, 0, 0, nullptr, {255, 255, 255, 128}},
        {R"(FGCOLOR="FF0000")", FG, 0, 0, nullptr, {0, 255, 0, 0}},
        {R"(fgcolor="00000001")", FG, 0, 0, nullptr, {0, 0, 0, 1}},
        {R"(FGCOLOR="not a colour")", FG, 0, 0, nullptr, {0, 0, 0, 0}},
        {R"(RESIZEABLE="yes")", RESIZE, 1, 0, nullptr, {}},
        {R"(RESIZEABLE="On")", RESIZE, 1, 0, nullptr, {}},
        {R"(RESIZEABLE="TRUE")", RESIZE, 1, 0, nullptr, {}},
        {R"(RESIZEABLE="enable")", RESIZE, 1, 0, nullptr, {}},
        {R"(RESIZEABLE="1")", RESIZE, 1, 0, nullptr, {}},
        {R"(RESIZEABLE="2")", RESIZE, 0, 0, nullptr, {}},
        {R"(RESIZEABLE="no")", RESIZE, 0, 0, nullptr, {}},
        {R"(RESIZEABLE=" yes")", RESIZE, 0, 0, nullptr, {}},
        {R"(ENCODING="UNICODE")", ENC, FR_ENC_UCS2, 0, nullptr, {}},
        {R"(ENCODING="utf8")", ENC, FR_ENC_UTF8, 0, nullptr, {}},
        {R"(ENCODING="ISO-8859-1")", ENC, FR_ENC_ISO88591, 0, nullptr, {}},
        {R"(ENCODING="ISO88592")", ENC, FR_ENC_ISO88592, 0, nullptr, {}},
        {R"(ENCODING="latin1")", ENC, -1, 0, nullptr, {}},
        {R"(BGFILTER="nearest")", FILTER, 0, 0, nullptr, {}},
        {R"(BGFILTER="MIPMAP_LINEAR")", FILTER, 3, 0, nullptr, {}},
        {R"(BGFILTER="bilinear")", FILTER, 1, 0, nullptr, {}},
        {R"(width="64px")", WIDTH, 64, 0, nullptr, {}},
    };
    // Cases of note: VALUE="-1" is kept as text, not as a number. VALUE="" gives integer 0 and no
    // text. A six-digit colour is not read as opaque RGB: its bytes land shifted with zero alpha.
    // An unreadable colour gives all zeros.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.attr);
        // Each attribute is loaded alone on LABEL 3 after a bare WINDOW, so the default of every
        // other field stays as it was.
        wdgList *l = load(std::string(R"(<WINDOW/><LABEL ID="3" )") + c.attr + "/>");
        ASSERT_NE(l, nullptr);
        wdgi_t *it = wdgGetByID(l, 3);
        ASSERT_NE(it, nullptr);
        switch (c.field) {
        // A value lands in exactly one of the three value fields. The INT case also checks that
        // the float stays 0 and the text stays null.
        case INT:
            EXPECT_EQ(wdgGetValueInt(it), c.i);
            EXPECT_EQ(wdgGetValueFloat(it), 0.0f);
            EXPECT_EQ(wdgGetValueChar(it), nullptr);
            break;
        case FLOAT:
            EXPECT_FLOAT_EQ(wdgGetValueFloat(it), c.f);
            EXPECT_EQ(wdgGetValueInt(it), 0);
            break;
        case TEXT:
            ASSERT_NE(wdgGetValueChar(it), nullptr);
            EXPECT_STREQ(wdgGetValueChar(it), c.text);
            EXPECT_EQ(wdgGetValueInt(it), 0);
            break;
        case FG: EXPECT_EQ(bytes(it->style.fc), c.colour); break;
        // RESIZEABLE takes several words for true in any case, and "1". "2" is false, and so is a
        // leading space, as in " yes".
        case RESIZE: EXPECT_EQ(it->resizeable, c.i); break;
        // ENCODING names are read in any case, with or without the hyphen; an unknown name such as
        // latin1 gives -1.
        case ENC: EXPECT_EQ(it->style.font_encoding, c.i); break;
        case FILTER: EXPECT_EQ(it->bg_filter, c.i); break;
        // The attribute name is read in lower case, and the trailing "px" is ignored: width="64px"
        // gives 64.
        case WIDTH: EXPECT_EQ(it->w, c.i); break;
        }
        unload(l);
    }
}

TEST_F(WdgSet, HelpersReadNamesAnyCase)
{
    // wdgGetBool reads words in any case, and a null string reads as false rather than failing.
    EXPECT_EQ(wdgGetBool("Yes"), 1);
    EXPECT_EQ(wdgGetBool("0"), 0);
    EXPECT_EQ(wdgGetBool(nullptr), 0);
    EXPECT_EQ(wdgGetEncoding("iso-8859-2"), FR_ENC_ISO88592);
    // A null encoding name gives -1, the same code as an unknown name.
    EXPECT_EQ(wdgGetEncoding(nullptr), -1);
    const struct {
        const char *name;
        int code;
    } aligns[] = {{"none", -1},  {"TOP", 3},  {"bottom", 4}, {"Center", 2},
                  {"middle", 2}, {"left", 0}, {"right", 1},  {"diagonal", -1}};
    // Align codes: left 0, right 1, center or middle 2, top 3, bottom 4. Unknown names, "none"
    // included, give -1.
    for (const auto &a : aligns)
        EXPECT_EQ(wdgGetAlign(a.name), a.code) << a.name;
    // Clears the last error first, so the check after the lookup sees only what wdgGetParam did.
    errClear();
    // Parameter names match in any case: both spellings find the same entry.
    EXPECT_EQ(wdgGetParam(params, "width"), wdgGetParam(params, "WIDTH"));
    EXPECT_EQ(errGetLastError(), 0);
    // BAC is a STYLE attribute, not in this table: the lookup gives -1 and sets SYS_ERR_ARG.
    EXPECT_EQ(wdgGetParam(params, "BAC"), -1);
    EXPECT_EQ(errGetLastError(), SYS_ERR_ARG);
}

// An element the loader cannot make leaves the set without it; the rest of the set loads.
TEST_F(WdgSet, ElementsThatDropOut)
{
    // kept says whether item 5 survives loading.
    struct Case {
        const char *what, *element;
        bool kept;
    } cases[] = {
        {"an attribute unknown to the kind", R"(<BUTTON ID="5" BAC="FF0000FF" FONTID="1"/>)", false},
        {"GCOLOR, listed but taken by no kind", R"(<FRAME ID="5" GCOLOR="FF0000FF"/>)", false},
        {"STYLE takes its own attributes", R"(<STYLE ID="5" BAC="FF0000FF" FONT-SIZE="3"/>)", true},
        {"STYLE skips names it does not know", R"(<STYLE ID="5" NOSUCH="1"/>)", true},
        {"LABEL with the id of no FONT", R"(<LABEL ID="5" FONTID="9"/>)", false},
        {"text BUTTON with the id of no FONT", R"(<BUTTON ID="5" FONTID="9"/>)", false},
        {"CHECKBOX with the id of no FONT", R"(<CHECKBOX ID="5" FONTID="9"/>)", false},
        {"RADIOBUTTON with the id of no FONT", R"(<RADIOBUTTON ID="5" FONTID="9"/>)", false},
        {"image BUTTON looks no font up", R"(<BUTTON ID="5" FONTID="9" SRC="button.png"/>)", true},
        {"PROGRESS takes no font by id", R"(<PROGRESS ID="5" FONTID="9"/>)", true},
        {"FONT without an encoding", R"(<FONT ID="5" NAME="$SANS" FONTNAME="$SANS" SIZE="12"/>)", false},
        {"FONT with an unknown encoding", R"(<FONT ID="5" NAME="$SANS" ENCODING="KOI8-R"/>)", false},
        {"FONT of a missing file", R"(<FONT ID="5" NAME="none.ttf" FONTNAME="none.ttf" ENCODING="UTF8"/>)", true},
        {"STYLE font without a valid encoding", R"(<STYLE ID="5" FONT-PATH="$SANS" FONT-ENCODING="x"/>)", false},
        {"STYLE naming no STYLE", R"(<LABEL ID="5" STYLE="77"/>)", false},
        {"STYLE naming an item of another kind", R"(<LABEL ID="5" STYLE="1"/>)", false},
        {"GROUP without members", R"(<GROUP ID="5"/>)", false},
        {"IMG without a picture", R"(<IMG ID="5"/>)", true},
        {"unknown element", R"(<BOX ID="5"/>)", false},
        {"element names in any case", R"(<frame ID="5"/>)", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        wdgList *l = load(std::string(R"(<WINDOW/>)") + wdgfx::kFont1 + c.element + R"(<LINE ID="6"/>)");
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(wdgGetByID(l, 5) != nullptr, c.kept);
        EXPECT_NE(wdgGetByID(l, 6), nullptr) << "the item after it is lost too";
        // WINDOW, font and LINE make 3 items, and a kept element makes 4. Only the element itself
        // may be missing.
        EXPECT_EQ(items(l).size(), c.kept ? 4u : 3u);
        unload(l);
    }
}

// FONT and STYLE log their item only once it is made: an element that drops out has its error line alone.
TEST_F(WdgSet, FontKindsLogOnlyItemsThatAreMade)
{
    // line is the creation entry looked for in the log, and made says whether item 5 should exist.
    struct Case {
        const char *what, *element, *line;
        bool made;
    } cases[] = {
        {"FONT", R"(<FONT ID="5" NAME="$SANS" FONTNAME="$SANS" ENCODING="UTF8"/>)", "new widget: FONT (6)", true},
        {"FONT of an unknown encoding", R"(<FONT ID="5" NAME="$SANS" ENCODING="KOI8-R"/>)", "new widget: FONT (6)",
         false},
        {"STYLE with a font", R"(<STYLE ID="5" FONT-PATH="$SANS" FONT-ENCODING="UTF8"/>)", "new widget: STYLE (10)",
         true},
        {"STYLE with a font of an unknown encoding", R"(<STYLE ID="5" FONT-PATH="$SANS" FONT-ENCODING="x"/>)",
         "new widget: STYLE (10)", false},
    };
    // Reads the file named in SetUpTestSuite.
    DbgLogCapture log("wdg_set.log");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Restarted for each case, so the text checked holds only this case's load and unload.
        log.restart();
        wdgList *l = load(std::string(R"(<WINDOW/>)") + c.element);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(wdgGetByID(l, 5) != nullptr, c.made);
        unload(l);
        std::string text = log.text();
        // Exactly one of the two lines appears: the creation entry when the item is made, the
        // initialization error otherwise, never both.
        EXPECT_EQ(text.find(c.line) != std::string::npos, c.made) << text;
        EXPECT_EQ(text.find("! error in initialization") != std::string::npos, !c.made) << text;
    }
}

// Text bitmaps are made from the file's sizes: those no bitmap can have drop the item, nothing else.
TEST_F(WdgSet, LabelSizesNoBitmapCanHave)
{
    // kept says whether LABEL 5 survives its text bitmap being made at the given size.
    struct Case {
        const char *size;
        bool kept;
    } cases[] = {
        {R"(WIDTH="0")", false},
        {R"(HEIGHT="0")", false},
        {R"(WIDTH="-5")", false},
        {R"(WIDTH="100000")", false},
        {R"(HEIGHT="2147483647")", false},
        {R"(WIDTH="99999999999")", false},
        {R"(WIDTH="70000" HEIGHT="70000")", false},
        {R"(WIDTH="1" HEIGHT="1")", true},
        {R"(WIDTH="4096" HEIGHT="2")", true},
    };
    // 70000 x 70000 is 4.9e9 pixels, beyond the int range even though each side fits.
    // "99999999999" does not fit an int at all. 4096 x 2 is kept.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        wdgList *l = load(std::string(R"(<WINDOW WIDTH="64" HEIGHT="64"/>)") + wdgfx::kFont1 +
                          R"(<LABEL ID="5" TITLE="text" FONTID="1" )" + c.size + "/>");
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(wdgGetByID(l, 5) != nullptr, c.kept);
        // Show and draw still succeed whether or not the label dropped out, so a dropped label
        // leaves the rest of the set usable.
        EXPECT_EQ(wdgShow(l), 0);
        EXPECT_EQ(wdgDraw(l), 0);
        unload(l);
    }
}

TEST_F(WdgSet, StyleIsCopiedWhole)
{
    // Style 4 sets every colour, and BAC fills all four border colours. Style 7 builds on style 4
    // and changes only FC. The label, the button and the progress item take their looks from these
    // styles.
    wdgList *l = load(R"(<WINDOW/>
        <STYLE ID="4" FONT-PATH="$SANS" FONT-SIZE="18" FONT-ENCODING="UTF8" BAC="01020304" FC="11121314"
               BC="21222324" TC="31323334" OC="41424344" BORDER="no" ONMOUSE="off"/>
        <LABEL ID="5" STYLE="4" TITLE="styled"/>
        <BUTTON ID="6" STYLE="4" COLOR="FFFFFFFF"/>
        <STYLE ID="7" STYLE="4" FC="AABBCCDD"/>
        <PROGRESS ID="8" STYLE="7"/>)");
    ASSERT_NE(l, nullptr);
    wdgi_t *style = wdgGetByID(l, 4), *label = wdgGetByID(l, 5), *button = wdgGetByID(l, 6), *second = wdgGetByID(l, 7),
           *progress = wdgGetByID(l, 8);
    ASSERT_TRUE(style && label && button && second && progress);
    // The style's FONT-PATH, FONT-SIZE and FONT-ENCODING make a font held by the style item
    // itself.
    ASSERT_NE(style->style.font, nullptr);
    EXPECT_EQ(style->style.font_size, 18);
    EXPECT_EQ(style->style.font_encoding, FR_ENC_UTF8);
    EXPECT_EQ(style->style.f_background, 1);
    // BORDER="no" and ONMOUSE="off" clear their flags, while the background flag stays on.
    EXPECT_EQ(style->style.f_border, 0);
    EXPECT_EQ(style->style.f_onmouse, 0);
    for (const widget_color_t &b : {style->style.btc, style->style.bbc, style->style.blc, style->style.brc})
        EXPECT_EQ(bytes(b), (Bytes4{1, 2, 3, 4}));
    for (wdgi_t *user : {label, button}) {
        SCOPED_TRACE(user->widget->name);
        // Compared by pointer, so both users hold the style's own font object.
        EXPECT_EQ(user->style.font, style->style.font) << "the font is shared, not copied";
        EXPECT_EQ(bytes(user->style.fc), (Bytes4{0x11, 0x12, 0x13, 0x14}));
        EXPECT_EQ(bytes(user->style.bc), (Bytes4{0x21, 0x22, 0x23, 0x24}));
        EXPECT_EQ(bytes(user->style.oc), (Bytes4{0x41, 0x42, 0x43, 0x44}));
        EXPECT_EQ(bytes(user->style.brc), (Bytes4{1, 2, 3, 4}));
        EXPECT_EQ(user->style.f_border, 0);
        EXPECT_EQ(user->style.font_size, 18);
    }
    EXPECT_EQ(bytes(label->style.tc), (Bytes4{0x31, 0x32, 0x33, 0x34}));
    // The button's tc is white although style 4 gave 31323334, because attributes written after
    // STYLE override the copied values.
    EXPECT_EQ(bytes(button->style.tc), kWhite) << "attributes after STYLE win";
    // A style made from a style shares the first one's font and changes only what it names.
    EXPECT_EQ(second->style.font, style->style.font);
    EXPECT_EQ(bytes(progress->style.fc), (Bytes4{0xAA, 0xBB, 0xCC, 0xDD}));
    EXPECT_EQ(bytes(progress->style.bc), (Bytes4{0x21, 0x22, 0x23, 0x24}));
    // Progress 8 takes style 7, which itself came from style 4: the font passes through both
    // copies.
    EXPECT_EQ(progress->style.font, style->style.font);
    // Shown and drawn the text items render with the shared font; unloading releases it once.
    EXPECT_EQ(wdgShow(l), 0);
    // After the show, the label's title has been rendered with the shared font, so its width is no
    // longer zero.
    EXPECT_GT(label->title_w, 0);
    unload(l);
}

TEST_F(WdgSet, GroupListsItsMembersInOrder)
{
    // WID is read in any case and every repeat adds a member in order. A GID between WIDs does not
    // end the list, and the non-numeric "x" is stored as member 0.
    wdgList *l = load(R"(<WINDOW/><GROUP ID="2" WID="5" wid="7" GID="3" WID="9" WID="x"/>)");
    ASSERT_NE(l, nullptr);
    wdgi_t *g = wdgGetByID(l, 2);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->nr_wids, 4);
    const int want[] = {5, 7, 9, 0};
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(g->wids[i], want[i]) << i;
    EXPECT_EQ(g->gid, 3);
}

// A set's items are numbered over every load of the program, so their texture names never meet.
TEST_F(WdgSet, SerialNumbersAreUniqueAcrossLoads)
{
    // Each set has five items: window, font, label, checkbox and progress. Two loads give the ten
    // serials checked below.
    const std::string body = std::string(R"(<WINDOW WIDTH="64" HEIGHT="64"/>)") + wdgfx::kFont1 +
                             R"(<LABEL TITLE="a" FONTID="1"/><CHECKBOX TITLE="b" FONTID="1"/><PROGRESS/>)";
    wdgList *a = load(body), *b = load(body);
    ASSERT_TRUE(a && b);
    std::vector<int> serials;
    std::vector<std::string> names;
    for (wdgList *l : {a, b})
        for (wdgi_t *it : items(l)) {
            // The serial is kept in z.
            serials.push_back(it->z);
            if (it->type == WDG_LABEL || it->type == WDG_CHECKBOX || it->type == WDG_PROGRESS) {
                ASSERT_NE(it->name, nullptr);
                names.push_back(it->name);
                // A text item's texture name is a prefix plus its serial. The checkbox shares the
                // label's prefix, so only distinct serials keep the names apart.
                const char *prefix = it->type == WDG_PROGRESS ? "progress-" : "label-";
                EXPECT_EQ(std::string(it->name), prefix + std::to_string(it->z));
            }
        }
    ASSERT_EQ(serials.size(), 10u);
    // Strictly rising across both sets: the second load continues the numbering of the first
    // instead of starting over.
    for (size_t i = 1; i < serials.size(); i++)
        EXPECT_GT(serials[i], serials[i - 1]);
    EXPECT_GT(serials[0], 100000000);
    // After sorting, adjacent_find finds no two equal neighbours, so no texture name appears
    // twice.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
    // Both sets' text items can be shown at once.
    EXPECT_EQ(wdgShow(a), 0);
    EXPECT_EQ(wdgShow(b), 0);
    for (wdgList *l : {a, b})
        for (wdgi_t *it : items(l))
            if (it->type == WDG_LABEL) {
                // After both sets are shown, each label's texture can be found by its name in the
                // texture manager.
                EXPECT_GE(tmGetHandle(it->name), 0);
            }
}

TEST_F(WdgSet, ASetWithoutWindow)
{
    struct Case {
        const char *what, *body;
    } cases[] = {
        {"no WINDOW at all", R"(<LINE ID="1"/><FRAME ID="2"/>)"},
        {"an item before the WINDOW", R"(<LINE ID="1"/><WINDOW/><FRAME ID="2"/>)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A set whose first element is not a WINDOW still loads, but records SYS_ERR_NOITEM as the
        // last error.
        wdgList *l = load(c.body);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(errGetLastError(), SYS_ERR_NOITEM);
        wdgi_t *line = wdgGetByID(l, 1);
        ASSERT_NE(line, nullptr);
        // The line came before any WINDOW, so it has no parent, even when a WINDOW follows later
        // in the set.
        EXPECT_EQ(line->parent, nullptr);
        unload(l);
    }
    wdgList *l = load(R"(<LINE ID="1"/>)");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(wdgShow(l), 0);
    // With no window, showing succeeds, but drawing and event handling fail, and drawing reports
    // SYS_ERR_NOITEM.
    EXPECT_EQ(wdgDraw(l), -1);
    EXPECT_EQ(errGetLastError(), SYS_ERR_NOITEM);
    EXPECT_EQ(wdgHandleEvent(l), -1);
    // Text that is no set at all still loads, empty.
    wdgList *empty = load("plain text, no element");
    ASSERT_NE(empty, nullptr);
    // Text with no element gives a set with no items, not a failed load.
    EXPECT_EQ(empty->items, nullptr);
}

// A non-null callback that does nothing, so the two callback setters below fail only because their
// first argument is null.
int quiet(wdgi_t *, wm_event_t *)
{
    return 0;
}

TEST_F(WdgSet, RefusesNullArguments)
{
    struct Case {
        const char *call;
        // Each call's result is reduced to an int. Pointer results map to 0 or -1, and the float
        // getter is cast, so a null argument must show as -1 in every case.
        int (*run)();
    } cases[] = {
        {"wdgUnload", [] { return wdgUnload(nullptr); }},
        {"wdgShow", [] { return wdgShow(nullptr); }},
        {"wdgHide", [] { return wdgHide(nullptr); }},
        {"wdgDraw", [] { return wdgDraw(nullptr); }},
        {"wdgHandleEvent", [] { return wdgHandleEvent(nullptr); }},
        {"wdgUpdate", [] { return wdgUpdate(nullptr); }},
        {"wdgSetTitle", [] { return wdgSetTitle(nullptr, "t"); }},
        {"wdgSetTextureName", [] { return wdgSetTextureName(nullptr, "t"); }},
        {"wdgSetPos", [] { return wdgSetPos(nullptr, 1, 2); }},
        {"wdgSetSize", [] { return wdgSetSize(nullptr, 1, 2); }},
        {"wdgGetPos", [] { return wdgGetPos(nullptr, nullptr, nullptr); }},
        {"wdgGetSize", [] { return wdgGetSize(nullptr, nullptr, nullptr); }},
        {"wdgSetDefaultEventCB", [] { return wdgSetDefaultEventCB(nullptr, quiet); }},
        {"wdgSetEventCB", [] { return wdgSetEventCB(nullptr, quiet); }},
        {"wdgShowWidget", [] { return wdgShowWidget(nullptr); }},
        {"wdgHideWidget", [] { return wdgHideWidget(nullptr); }},
        {"wdgEnableWidget", [] { return wdgEnableWidget(nullptr); }},
        {"wdgDisableWidget", [] { return wdgDisableWidget(nullptr); }},
        {"wdgDrawWidget", [] { return wdgDrawWidget(nullptr); }},
        {"wdgGetValueInt", [] { return wdgGetValueInt(nullptr); }},
        {"wdgGetValueFloat", [] { return int(wdgGetValueFloat(nullptr)); }},
        {"wdgGetValueChar", [] { return wdgGetValueChar(nullptr) ? 0 : -1; }},
        {"wdgSetFgColorStr", [] { return wdgSetFgColorStr(nullptr, "FFFFFFFF"); }},
        {"wdgSetBorderRightColorStr", [] { return wdgSetBorderRightColorStr(nullptr, "FFFFFFFF"); }},
        {"wdgSetTextColor", [] { return wdgSetTextColor(nullptr, 1, 2, 3, 4); }},
        {"wdgSetBorderTopColor", [] { return wdgSetBorderTopColor(nullptr, 1, 2, 3, 4); }},
        {"wdgLoad", [] { return wdgLoad(0, nullptr) ? 0 : -1; }},
        {"wdgGetByID", [] { return wdgGetByID(nullptr, 1) ? 0 : -1; }},
        {"wdgGetByType", [] { return wdgGetByType(nullptr, WDG_WINDOW) ? 0 : -1; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        // Clearing first means the SYS_ERR_ARG checked below was set by this call, not left over
        // from an earlier case.
        errClear();
        EXPECT_EQ(c.run(), -1);
        EXPECT_EQ(errGetLastError(), SYS_ERR_ARG);
    }
    // A set and an item, with a null callback.
    wdgList *l = load(R"(<WINDOW/><LINE ID="1"/>)");
    ASSERT_NE(l, nullptr);
    // A valid set or item does not make a null callback acceptable: both setters still refuse it.
    EXPECT_EQ(wdgSetDefaultEventCB(l, nullptr), -1);
    EXPECT_EQ(errGetLastError(), SYS_ERR_ARG);
    EXPECT_EQ(wdgSetEventCB(wdgGetByID(l, 1), nullptr), -1);
    EXPECT_EQ(errGetLastError(), SYS_ERR_ARG);
}

// Every operation starts by clearing the last error: a success never reports an old failure, nor one of
// the texture lookups it made on the way (a background not loaded yet, a text without its texture yet).
TEST_F(WdgSet, SuccessLeavesNoError)
{
    const std::string line = R"(<WINDOW/><LINE ID="1"/>)";
    const std::string text = std::string(R"(<WINDOW/>)") + wdgfx::kFont1;
    struct Case {
        const char *what;
        std::string body;
        // run returns whether the operation succeeded. The error check after it is separate.
        std::function<bool(wdgList *)> run;
    } cases[] = {
        {"wdgGetByID", line, [](wdgList *l) { return wdgGetByID(l, 1) != nullptr; }},
        {"wdgGetByType", line, [](wdgList *l) { return wdgGetByType(l, WDG_LINE) == wdgGetByID(l, 1); }},
        {"wdgGetPos", line, [](wdgList *l) { return wdgGetPos(wdgGetByID(l, 1), nullptr, nullptr) == 0; }},
        {"wdgSetFgColor", line, [](wdgList *l) { return wdgSetFgColor(wdgGetByID(l, 1), 1, 2, 3, 4) == 0; }},
        {"wdgShow", line, [](wdgList *l) { return wdgShow(l) == 0; }},
        {"wdgShow of a WINDOW with a background picture", R"(<WINDOW BG="picture.png"/><LINE ID="1"/>)",
         [](wdgList *l) { return wdgShow(l) == 0; }},
        {"wdgSetTitle of a LABEL not shown yet", text + R"(<LABEL ID="2" FONTID="1" TITLE="old"/>)",
         [](wdgList *l) { return wdgSetTitle(wdgGetByID(l, 2), "new") == 0; }},
        {"wdgSetTitle of a BUTTON not shown yet", text + R"(<BUTTON ID="2" FONTID="1" TITLE="old"/>)",
         [](wdgList *l) { return wdgSetTitle(wdgGetByID(l, 2), "new") == 0; }},
        {"wdgShow of a PROGRESS, drawn the first time", R"(<WINDOW/><PROGRESS ID="2"/>)",
         [](wdgList *l) { return wdgShow(l) == 0; }},
        {"wdgSetTitle of a LABEL after its show", text + R"(<LABEL ID="2" FONTID="1" TITLE="old"/>)",
         [](wdgList *l) { return wdgShow(l) == 0 && wdgSetTitle(wdgGetByID(l, 2), "new") == 0; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        wdgList *l = load(c.body);
        ASSERT_NE(l, nullptr);
        // SYS_ERR_NOMEM is preset, so an operation that did not clear the error first would leave
        // it showing after its success.
        errSetLastError(SYS_ERR_NOMEM);
        EXPECT_TRUE(c.run(l));
        EXPECT_EQ(errGetLastError(), 0);
        unload(l);
    }
    wdgList *l = load(line);
    ASSERT_NE(l, nullptr);
    errClear();
    // Failed lookups report SYS_ERR_NOITEM: an id not in the set, and a kind the set has no item
    // of.
    EXPECT_EQ(wdgGetByID(l, 99), nullptr);
    EXPECT_EQ(errGetLastError(), SYS_ERR_NOITEM);
    EXPECT_EQ(wdgGetByType(l, WDG_PROGRESS), nullptr);
    EXPECT_EQ(errGetLastError(), SYS_ERR_NOITEM);
}

// Allocations that succeed while `allocsLeft` lasts, then fail: memory running out at a chosen point.
std::atomic<int> allocsLeft;
// Post-decrement: with allocsLeft at n, the first n allocations succeed and every later one fails.
// For example, n = 0 fails the very first allocation and n = 2 fails the third.
void *scarce(size_t count, size_t size)
{
    return allocsLeft-- > 0 ? calloc(count, size) : nullptr;
}

// Memory that runs out at any point of a load fails the whole load and leaves nothing behind: never a
// set with items missing.
TEST_F(WdgSet, RunningOutOfMemoryFailsTheWholeLoad)
{
    const std::string body = std::string(R"(<WINDOW TITLE="t"/>)") + wdgfx::kFont1 +
                             R"(<LABEL ID="2" FONTID="1" TITLE="text"/><LINE ID="3"/><GROUP ID="4" WID="2" WID="3"/>)";
    // One normal load counts the items, so a load under scarce memory can be checked to be whole.
    wdgList *whole = load(body);
    ASSERT_NE(whole, nullptr);
    const size_t all = items(whole).size();
    unload(whole);
    // The text goes straight to wdgLoad, so only the load itself runs with the failing allocator.
    const std::string text = wdgfx::withFont("<SET>" + body + "</SET>");
    bool loaded = false;
    // n grows by one until a load succeeds, so each allocation the load makes is failed once. The
    // 1000 tries only bound the loop.
    for (int n = 0; n < 1000 && !loaded; n++) {
        SCOPED_TRACE(n);
        // Counted before the allocator is swapped in, so the check below compares against the
        // state before this load.
        const int before = SYS_MemBlocks();
        allocsLeft = n;
        SYS_MemSetAllocator(scarce);
        wdgList *l = wdgLoad(0, text.c_str());
        // The error is read right after wdgLoad, before anything else runs.
        int code = errGetLastError();
        // Restored before any check or unload, so nothing else runs short of memory.
        SYS_MemSetAllocator(nullptr);
        // The first success ends the loop through loaded. That set must be whole, and it is
        // unloaded with the normal allocator.
        if (l) {
            loaded = true;
            EXPECT_EQ(items(l).size(), all) << "a set with items missing";
            EXPECT_EQ(code, 0);
            EXPECT_EQ(wdgUnload(l), 0);
            continue;
        }
        // Every failed load reports SYS_ERR_NOMEM and leaves no memory block, window or texture
        // behind.
        EXPECT_EQ(code, SYS_ERR_NOMEM);
        EXPECT_EQ(SYS_MemBlocks(), before) << "blocks left by a failed load";
        EXPECT_EQ(wmWindowList(), nullptr) << "a window left by a failed load";
        EXPECT_EQ(TM.TM_List, nullptr);
    }
    EXPECT_TRUE(loaded);
}

TEST_F(WdgSet, PlaceAndSizeSetters)
{
    wdgList *l = load(std::string(R"(<WINDOW/>)") + wdgfx::kFont1 + R"(<LABEL ID="2" FONTID="1" TITLE="i"/>)");
    ASSERT_NE(l, nullptr);
    wdgi_t *label = wdgGetByID(l, 2);
    // The show renders the title, giving the first nonzero title_w to compare against.
    ASSERT_EQ(wdgShow(l), 0);
    int narrow = label->title_w;
    EXPECT_GT(narrow, 0);
    EXPECT_EQ(wdgSetTitle(label, "a much longer title"), 0);
    EXPECT_GT(label->title_w, narrow) << "the update renders the new title";
    EXPECT_EQ(wdgSetPos(label, 7, 9), 0);
    EXPECT_EQ(wdgSetSize(label, 30, 40), 0);
    int x = 0, y = 0, w = 0, h = 0;
    // Either out pointer may be null: x and y are fetched by separate calls.
    EXPECT_EQ(wdgGetPos(label, &x, nullptr), 0);
    EXPECT_EQ(wdgGetPos(label, nullptr, &y), 0);
    EXPECT_EQ(wdgGetSize(label, &w, &h), 0);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 9);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 40);
}

// Sets the texture byte order for one scope and restores the previous order when the scope ends.
struct ByteOrder {
    // Member initialisers run before the constructor body, so saved holds the order from before
    // the change.
    int saved = txOptions(TXGETBYTEORDER, 0);
    explicit ByteOrder(int order) { txOptions(TXSETBYTEORDER, order); }
    ~ByteOrder() { txOptions(TXSETBYTEORDER, saved); }
};

// The font renderer wants red in the top byte with red-first images; whole pixels written into a
// bitmap must put red in the first byte in memory.
TEST_F(WdgSet, ColourPackingFollowsTheChannelOrder)
{
    const widget_color_t c = wdgGetColor("11223344");
    struct Case {
        int order;
        uint32_t font, pixel;
    } cases[] = {{TXBGR, 0x11223344u, 0x44332211u}, {TXRGB, 0x44332211u, 0x11223344u}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.order);
        ByteOrder order(k.order);
        EXPECT_EQ(wdgGetColor32(c), k.font);
        EXPECT_EQ(wdgGetColor32r(c), k.pixel);
        uint8_t px[9];
        // Nine bytes preset to 0xEE, so any byte written past the fill shows.
        memset(px, 0xEE, sizeof px);
        // A length of 7 covers one whole 4-byte word. The word is written, and the remaining three
        // bytes stay 0xEE, as index 4 shows.
        wdgFillColor(px, 7, c);  // whole words only
        uint32_t word;
        // The first four bytes read back as a word must equal the pixel packing, so red lands
        // first in memory.
        memcpy(&word, px, 4);
        EXPECT_EQ(word, k.pixel);
        EXPECT_EQ(px[4], 0xEE);
    }
    // The loop's objects have already restored the order; this sets TXBGR for the rest of the
    // test.
    ByteOrder order(TXBGR);
    // All-ones and all-zeros read the same in any byte order.
    EXPECT_EQ(wdgGetColor32(wdgGetColor("FFFFFFFF")), 0xFFFFFFFFu);
    EXPECT_EQ(wdgGetColor32(widget_color_t{0, 0, 0, 0}), 0u);
    // The byte setters keep the low byte of each value.
    wdgList *l = load(R"(<WINDOW/><LINE ID="1"/>)");
    ASSERT_NE(l, nullptr);
    wdgi_t *line = wdgGetByID(l, 1);
    // Only the low byte is kept: 0x1FF gives 255, 0x100 gives 0, 0x80 gives 128, and -1 gives 255.
    EXPECT_EQ(wdgSetFgColor(line, 0x1FF, 0x100, 0x80, -1), 0);
    EXPECT_EQ(bytes(line->style.fc), (Bytes4{255, 0, 128, 255}));
    // Pairs each string setter with the style member it writes, through a pointer to member, so
    // one loop checks all eight.
    struct Setter {
        int (*set)(wdgi_t *, const char *);
        widget_color_t widget_style_t::*field;
    } setters[] = {
        {wdgSetFgColorStr, &widget_style_t::fc},          {wdgSetBgColorStr, &widget_style_t::bc},
        {wdgSetOverColorStr, &widget_style_t::oc},        {wdgSetTextColorStr, &widget_style_t::tc},
        {wdgSetBorderTopColorStr, &widget_style_t::btc},  {wdgSetBorderBottomColorStr, &widget_style_t::bbc},
        {wdgSetBorderLeftColorStr, &widget_style_t::blc}, {wdgSetBorderRightColorStr, &widget_style_t::brc},
    };
    for (const Setter &s : setters) {
        // Each setter parses the same eight-digit string, and its own field must read back the
        // bytes 10, 11, 12 and 13.
        EXPECT_EQ(s.set(line, "0A0B0C0D"), 0);
        EXPECT_EQ(bytes(line->style.*s.field), (Bytes4{10, 11, 12, 13}));
    }
}

}  // namespace
