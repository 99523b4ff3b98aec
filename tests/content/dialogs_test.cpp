// The dialog files follow the widget loader's dialect (flat elements, known attributes only, fonts
// before their users) and hold every id the show looks up; the font they name is a usable TrueType.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <map>
#include <filesystem>
#include <set>

#include "common/fileio.h"
#include "content_files.h"

namespace {

// One tag as parsed: the kind and the attribute names are upper-cased, so lookups such as "ID" or
// "FONTID" match however the file spells them, while values are kept as written; a repeated
// attribute keeps its last value.
struct Element {
    std::string kind;
    std::map<std::string, std::string> attrs;  // upper-case names
};

// Each char goes through unsigned char before std::toupper, because passing a negative char (a
// byte above 0x7F) to it is undefined.
std::string upper(std::string s)
{
    for (char &c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Minimal reader for the dialect: double-quoted attributes, no '>' inside values.
bool parse(const std::string &text, std::vector<Element> &out, std::string &err)
{
    // The scan jumps from one '<' to the next '>' and treats everything between them as one tag,
    // so text outside tags is never looked at.
    size_t i = 0;
    while ((i = text.find('<', i)) != std::string::npos) {
        size_t end = text.find('>', i);
        if (end == std::string::npos)
            return err = "unterminated tag", false;
        std::string tag = text.substr(i + 1, end - i - 1);
        i = end + 1;
        // Closing tags, declarations such as "<?xml ...?>" and an empty "<>" carry nothing the
        // tests check, so they are skipped.
        if (tag.empty() || tag[0] == '/' || tag[0] == '?')
            continue;
        if (tag.rfind("!--", 0) == 0)
            return err = "comment (the loader reads it as a tag)", false;
        Element e;
        size_t p = 0;
        // The kind stops at the first space or '/', so "<LINE/>" gives "LINE".
        while (p < tag.size() && !std::isspace(static_cast<unsigned char>(tag[p])) && tag[p] != '/')
            ++p;
        e.kind = upper(tag.substr(0, p));
        while (p < tag.size()) {
            // Slashes are skipped like spaces, so a self-closing tag such as <IMG SRC="a"/> ends
            // cleanly instead of failing as an attribute.
            while (p < tag.size() && (std::isspace(static_cast<unsigned char>(tag[p])) || tag[p] == '/'))
                ++p;
            if (p >= tag.size())
                break;
            size_t eq = tag.find('=', p);
            // Every attribute must be name="value": for the tag text BUTTON ID=23, the character
            // after '=' is not a quote, so parsing stops with this error.
            if (eq == std::string::npos || eq + 1 >= tag.size() || tag[eq + 1] != '"')
                return err = "attribute without a double-quoted value in <" + tag + ">", false;
            size_t close = tag.find('"', eq + 2);
            if (close == std::string::npos)
                return err = "unterminated value in <" + tag + ">", false;
            // Worked case: the tag text LABEL id="100" WIDTH="512" yields kind LABEL with ID → 100
            // and WIDTH → 512.
            e.attrs[upper(tag.substr(p, eq - p))] = tag.substr(eq + 2, close - eq - 2);
            p = close + 1;
        }
        out.push_back(e);
    }
    return true;
}

const std::set<std::string> kKinds = {"WINDOW", "BUTTON", "IMG",      "FRAME",       "LINE",  "LABEL",
                                      "FONT",   "GROUP",  "CHECKBOX", "RADIOBUTTON", "STYLE", "PROGRESS"};
const std::set<std::string> kAttrs = {"WIDTH",      "HEIGHT",   "X",      "Y",          "X2",       "Y2",      "TITLE",
                                      "NAME",       "ID",       "GID",    "FULLSCREEN", "BGCOLOR",  "FGCOLOR", "OCOLOR",
                                      "COLOR",      "BGFILTER", "BG",     "SRC",        "ASPECT",   "DEPTH",   "SIZE",
                                      "BOLD",       "ITALIC",   "FONTID", "ENCODING",   "FONTNAME", "STYLE",   "VALUE",
                                      "RESIZEABLE", "DND",      "WID"};

// A read or parse failure is only an EXPECT, so the caller still gets whatever parsed; elements
// whose kind is not listed in kKinds are dropped here.
std::vector<Element> load(const char *name)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(orvtool::readFile(orvtool::joinPath(ORV_CONTENT_SRC, name), bytes));
    std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.find('\r'), std::string::npos) << "LF line ends only";
    std::vector<Element> all, kinds;
    std::string err;
    EXPECT_TRUE(parse(text, all, err)) << name << ": " << err;
    for (auto &e : all)
        if (kKinds.count(e.kind))
            kinds.push_back(e);
    return kinds;
}

// Rules of the loader that would silently drop items or break the show's lookups.
void checkDialect(const std::vector<Element> &items, const std::set<int> &showIds)
{
    // This ASSERT returns from checkDialect alone; the calling test carries on.
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0].kind, "WINDOW") << "the WINDOW opens the window every later item draws into";
    // Holds the ids of the FONT items seen so far, so a text item that names a font defined
    // further down the file fails the order check.
    std::set<int> fonts;
    for (const Element &e : items) {
        SCOPED_TRACE(e.kind);
        for (auto &[k, v] : e.attrs) {
            EXPECT_TRUE(kAttrs.count(k)) << "unknown attribute drops the item: " << k;
        }
        if (e.kind == "WINDOW" && e.attrs.count("ID")) {
            // std::stoi throws on a non-numeric ID, and gtest reports the exception as a failure.
            EXPECT_FALSE(showIds.count(std::stoi(e.attrs.at("ID"))));
        }
        if (e.kind == "FONT") {
            EXPECT_EQ(e.attrs.at("NAME"), e.attrs.at("FONTNAME"));
            EXPECT_TRUE(e.attrs.at("ENCODING") == "ISO-8859-1" || e.attrs.at("ENCODING") == "ISO-8859-2");
            EXPECT_TRUE(e.attrs.count("SIZE"));
            EXPECT_TRUE(std::filesystem::exists(contentPath(e.attrs.at("FONTNAME")))) << e.attrs.at("FONTNAME");
            int id = std::stoi(e.attrs.at("ID"));
            EXPECT_FALSE(showIds.count(id)) << "a font id must not shadow a widget the show looks up";
            fonts.insert(id);
        }
        // These four kinds draw text, so each must name a font.
        if (e.kind == "BUTTON" || e.kind == "CHECKBOX" || e.kind == "RADIOBUTTON" || e.kind == "LABEL") {
            ASSERT_TRUE(e.attrs.count("FONTID")) << "text item without a font is dropped";
            EXPECT_TRUE(fonts.count(std::stoi(e.attrs.at("FONTID")))) << "font must come before its users";
        }
        if (e.kind == "LABEL") {
            EXPECT_TRUE(e.attrs.count("COLOR")) << "default label text colour is invisible";
        }
        // Any colour attribute must be exactly eight characters long.
        for (const char *c : {"BGCOLOR", "FGCOLOR", "OCOLOR", "COLOR"})
            if (e.attrs.count(c)) {
                EXPECT_EQ(e.attrs.at(c).size(), 8u) << c;
            }
    }
}

// Scans every item and returns the last one carrying the id, flagging duplicates; FONT items are
// skipped because their ids are checked separately in checkDialect. Returns nullptr when nothing
// matches.
const Element *byId(const std::vector<Element> &items, int id)
{
    const Element *found = nullptr;
    for (const Element &e : items)
        if (e.attrs.count("ID") && std::stoi(e.attrs.at("ID")) == id && e.kind != "FONT") {
            EXPECT_EQ(found, nullptr) << "id " << id << " twice";
            found = &e;
        }
    return found;
}

}  // namespace

TEST(ContentDialogs, SetupDialogHoldsEveryId)
{
    std::vector<Element> items = load("cfg.xml");
    // Eighteen ids in all: 23, 120–122 and 1000 here, plus 101–110 and 115–117 from the loops
    // below.
    std::set<int> ids = {23, 120, 121, 122, 1000};
    for (int i = 101; i <= 110; ++i)
        ids.insert(i);
    for (int i = 115; i <= 117; ++i)
        ids.insert(i);
    checkDialect(items, ids);
    // A run of ids from first to last that must all be of one kind and, when gid is not null,
    // share that GID.
    struct Want {
        int first, last;
        const char *kind, *gid;
    };
    for (const Want &w :
         {Want{101, 110, "RADIOBUTTON", "1"}, Want{115, 117, "RADIOBUTTON", "2"}, Want{120, 122, "CHECKBOX", nullptr},
          Want{23, 23, "BUTTON", nullptr}, Want{1000, 1000, "BUTTON", nullptr}}) {
        // Counts the items in the run with VALUE="1"; the count is only checked for radio groups.
        int checked = 0;
        for (int id = w.first; id <= w.last; ++id) {
            SCOPED_TRACE(id);
            const Element *e = byId(items, id);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->kind, w.kind);
            if (w.gid) {
                // A missing GID compares as the empty string, so it fails against "1" or "2".
                EXPECT_EQ(e->attrs.count("GID") ? e->attrs.at("GID") : "", w.gid);
            }
            checked += e->attrs.count("VALUE") && e->attrs.at("VALUE") == "1";
        }
        // Each radio group starts with exactly one choice.
        if (w.gid) {
            EXPECT_EQ(checked, 1);
        }
    }
    // Windowed by default, so "-default" under a virtual display does not switch modes.
    EXPECT_EQ(byId(items, 122)->attrs.at("VALUE"), "1");
}

TEST(ContentDialogs, MessageBoxHoldsTextAndClose)
{
    std::vector<Element> items = load("msgbox.xml");
    checkDialect(items, {100, 23});
    const Element *text = byId(items, 100), *ok = byId(items, 23);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(text->kind, "LABEL");
    // at() throws when WIDTH is missing, which gtest also reports as a failure.
    EXPECT_GE(std::stoi(text->attrs.at("WIDTH")), 512) << "the message bitmap is fixed at load";
    EXPECT_EQ(ok->kind, "BUTTON");
}

TEST(ContentDialogs, FontLoadsFromMemoryWithTheTablesTheRendererUses)
{
    std::vector<uint8_t> bytes = contentBytes("dlgfont.ttf");
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face;
    // FreeType reads the face straight from this buffer, so bytes must stay alive until
    // FT_Done_Face.
    ASSERT_EQ(FT_New_Memory_Face(lib, bytes.data(), FT_Long(bytes.size()), 0, &face), 0);
    EXPECT_TRUE(FT_IS_SCALABLE(face));
    EXPECT_EQ(FT_Select_Charmap(face, FT_ENCODING_UNICODE), 0);
    auto *os2 = static_cast<TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    auto *hhea = static_cast<TT_HoriHeader *>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    ASSERT_NE(os2, nullptr);
    ASSERT_NE(hhea, nullptr);
    // A zero sum of win ascent and descent leaves no line height to derive.
    EXPECT_GT(os2->usWinAscent + os2->usWinDescent, 0);
    // Every printable ASCII code, 32 through 126, must map to a real glyph; index 0 is the
    // missing-glyph slot.
    for (FT_ULong c = 32; c <= 126; ++c)
        EXPECT_NE(FT_Get_Char_Index(face, c), 0u) << c;
    // The face is released before the library that owns it.
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}
