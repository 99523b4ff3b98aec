// Scene settings text file: camera lens, material, object and light settings as "key=value" and
// "section(name).key=value" lines, written from a loaded scene and read back over it.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <algorithm>
#include <utility>

#include "base/file.h"
#include "base/file_save.h"
#include "base/log.h"
#include "base/mem.h"
#include "scene/scene.h"

namespace {

// Record type a setting belongs to. It decides which struct the offset applies to and which array
// findRecord searches.
enum Section { SEC_MATERIAL, SEC_OBJECT, SEC_LIGHT };
// Storage width each kind reads and writes: float and int are 4 bytes, byte and bool 1 byte, text
// one _SNV_TEXT, triple three floats. A material index is stored like an int but is range-checked
// against the material count.
enum Kind { K_FLOAT, K_INT, K_BYTE, K_BOOL, K_TEXT, K_TRIPLE, K_MATINDEX };

struct Setting {
    Section section;
    const char *key;
    Kind kind;
    // Byte offset of the field in its record, taken with offsetof by the macros below.
    size_t offset;
};

#define MAT(key, kind, m)                                                                                              \
    Setting                                                                                                            \
    {                                                                                                                  \
        SEC_MATERIAL, key, kind, offsetof(_SNV_MATERIAL, m)                                                            \
    }
#define OBJ(key, kind, m)                                                                                              \
    Setting                                                                                                            \
    {                                                                                                                  \
        SEC_OBJECT, key, kind, offsetof(_SNV_OBJECT, m)                                                                \
    }
#define LGT(key, kind, m)                                                                                              \
    Setting                                                                                                            \
    {                                                                                                                  \
        SEC_LIGHT, key, kind, offsetof(_SNV_LIGHT, m)                                                                  \
    }

// One table serves both writing and reading. Keys may repeat across sections ("ambient",
// "diffuse", "specular"), since lookups always match the section too.
const Setting SETTINGS[] = {
    MAT("texturename", K_TEXT, TEXTNAME),
    MAT("transparency", K_FLOAT, TRANSPARENCY),
    MAT("utile", K_FLOAT, UTILE),
    MAT("vtile", K_FLOAT, VTILE),
    MAT("textured", K_BOOL, TEXTURED),
    MAT("ambient", K_TRIPLE, AMBIENT),
    MAT("diffuse", K_TRIPLE, DIFFUSE),
    MAT("specular", K_TRIPLE, SPECULAR),
    MAT("shine", K_INT, SHINE),
    MAT("envmap", K_BOOL, ENVMAP),
    MAT("envmaptexture", K_TEXT, ENVTEXTNAME),
    MAT("magtype", K_INT, MAGTYPE),
    MAT("receivelight", K_BOOL, RECEIVELIGHT),
    MAT("depthtest", K_BYTE, DEPTHTEST),
    MAT("alphatest", K_FLOAT, ALPHATEST),
    MAT("texturewrap", K_BYTE, TEXTUREWRAP),
    MAT("constantalpha", K_FLOAT, CONSTANTALPHA),
    MAT("flaresize", K_FLOAT, FLARESIZE),
    MAT("blend", K_BYTE, BLEND),
    OBJ("material", K_MATINDEX, MATERIAL),
    OBJ("rendermode", K_BYTE, RENDERMODE),
    OBJ("visible", K_BOOL, VISIBLE),
    OBJ("particleenabled", K_BOOL, PARTICLE.ENABLED),
    OBJ("deltavector", K_TRIPLE, PARTICLE.DELTAVECTOR),
    OBJ("deltavectorspread", K_TRIPLE, PARTICLE.DELTAVECTORSPREAD),
    OBJ("color", K_TRIPLE, PARTICLE.COLOR),
    OBJ("colorspread", K_TRIPLE, PARTICLE.COLORSPREAD),
    OBJ("colorattrib", K_BYTE, PARTICLE.COLORATTRIB),
    OBJ("power", K_FLOAT, PARTICLE.POWER),
    OBJ("deltapower", K_FLOAT, PARTICLE.DELTAPOWER),
    OBJ("newparticle", K_INT, PARTICLE.NEWPARTICLE),
    OBJ("particletexture", K_TEXT, PARTICLE.TEXTURENAME),
    OBJ("size", K_FLOAT, PARTICLE.SIZE),
    OBJ("passno", K_INT, PASSNO),
    OBJ("backfacecull", K_BOOL, BACKFACECULL),
    LGT("enabled", K_BOOL, ENABLED),
    LGT("pos", K_TRIPLE, POS),
    LGT("ambient", K_TRIPLE, AMBIENT),
    LGT("diffuse", K_TRIPLE, DIFFUSE),
    LGT("specular", K_TRIPLE, SPECULAR),
};

// Linear search for the first entry with this section and exact, case-sensitive key. Null when
// there is none.
const Setting *settingOf(Section sec, std::string_view key)
{
    for (const Setting &s : SETTINGS)
        if (s.section == sec && key == s.key)
            return &s;
    return nullptr;
}

// ---- writing ----

struct Out {
    // The output is appended to the caller's buffer, and each line gets a '\n'.
    std::vector<char> &buf;

    void line(const std::string &s)
    {
        buf.insert(buf.end(), s.begin(), s.end());
        buf.push_back('\n');
    }
};

std::string fmtFloat(float v)
{
    char b[64];
    // Always four decimals, so 0.8f is written as "0.8000" and 200 as "200.0000".
    snprintf(b, sizeof b, "%.4f", double(v));
    return b;
}

// The value of setting S of the record REC as the file writes it.
std::string format(const Setting &s, const void *rec)
{
    // The field is copied out with memcpy at its offset, so each kind reads exactly its own width.
    // A byte prints as an unsigned number, for example 3 as "3".
    const unsigned char *p = static_cast<const unsigned char *>(rec) + s.offset;
    char b[300];
    switch (s.kind) {
    case K_FLOAT: {
        float v;
        memcpy(&v, p, 4);
        return fmtFloat(v);
    }
    case K_INT:
    case K_MATINDEX: {
        int32_t v;
        memcpy(&v, p, 4);
        return std::to_string(v);
    }
    case K_BYTE: return std::to_string(unsigned(*p));
    case K_BOOL: {
        bool v;
        memcpy(&v, p, 1);
        return v ? "1" : "0";
    }
    case K_TEXT: return SNV_TextStr(*reinterpret_cast<const _SNV_TEXT *>(p), b);
    case K_TRIPLE: {
        float v[3];
        memcpy(v, p, sizeof v);
        // A triple is written as three comma-separated numbers with no spaces, which is the form
        // the K_TRIPLE reader splits.
        return fmtFloat(v[0]) + "," + fmtFloat(v[1]) + "," + fmtFloat(v[2]);
    }
    }
    return "";
}

void settingLines(Out &o, Section sec, const char *prefix, const _SNV_TEXT &name, const void *rec,
                  std::initializer_list<const char *> keys)
{
    // Writes one "prefix(name).key=value" line per key, in the order given, for example
    // "material(Steel).shine=20". Each key must be in SETTINGS for the section, since settingOf's
    // result is dereferenced.
    char n[256];
    SNV_TextStr(name, n);
    for (const char *k : keys)
        o.line(std::string(prefix) + "(" + n + ")." + k + "=" + format(*settingOf(sec, k), rec));
}

void dumpMaterial(Out &o, const _SNV_MATERIAL &m)
{
    settingLines(o, SEC_MATERIAL, "material", m.NAME, &m,
                 {"texturename", "transparency", "utile", "vtile", "textured", "ambient", "diffuse", "specular",
                  "shine", "envmap", "envmaptexture", "magtype", "receivelight", "depthtest", "alphatest",
                  "texturewrap", "constantalpha", "flaresize"});
    // The blend line is a suggestion from the texture type, not the material's own value.
    char n[256];
    std::string head = std::string("material(") + SNV_TextStr(m.NAME, n) + ").blend=";
    // Texture type 24 with zero transparency gives 0, 24 with positive transparency gives 1, and
    // 32 gives 2. Any other combination writes no blend line.
    if (m.TEXTURETYPE == 24 && m.TRANSPARENCY == 0)
        o.line(head + "0");
    else if (m.TEXTURETYPE == 24 && m.TRANSPARENCY > 0)
        o.line(head + "1");
    else if (m.TEXTURETYPE == 32)
        o.line(head + "2");
    o.line("#");
}

void dumpObject(Out &o, const _SNV_SCENE &S, const _SNV_OBJECT &obj)
{
    settingLines(o, SEC_OBJECT, "object", obj.NAME, &obj,
                 {"material", "rendermode", "visible", "particleenabled", "deltavector", "deltavectorspread", "color",
                  "colorspread", "colorattrib", "power", "deltapower", "newparticle", "particletexture", "size"});
    // A suggested pass from the material's texture type.
    char n[256], t[256];
    std::string head = std::string("object(") + SNV_TextStr(obj.NAME, n) + ").passno=";
    // An out-of-range material index gives no material, so no passno or comment line is written
    // for that object.
    const _SNV_MATERIAL *m = obj.MATERIAL >= 0 && obj.MATERIAL < S.MATERIALS ? &S.MATERIAL[obj.MATERIAL] : nullptr;
    // The same rule as the blend suggestion picks the pass, and a comment line after it names the
    // texture.
    if (m && m->TEXTURETYPE == 24 && m->TRANSPARENCY == 0) {
        o.line(head + "0");
        o.line(std::string("#standard texture :") + SNV_TextStr(m->TEXTNAME, t));
    } else if (m && m->TEXTURETYPE == 24 && m->TRANSPARENCY > 0) {
        o.line(head + "1");
        o.line(std::string("#transparent material :") + SNV_TextStr(m->TEXTNAME, t));
    } else if (m && m->TEXTURETYPE == 32) {
        o.line(head + "2");
        o.line(std::string("#alpha channel texture :") + SNV_TextStr(m->TEXTNAME, t));
    }
    // backfacecull is written after passno so the object's lines keep this fixed order.
    settingLines(o, SEC_OBJECT, "object", obj.NAME, &obj, {"backfacecull"});
    o.line("#");
}

// ---- reading ----

// The whole of TEXT must be a number (spaces around it allowed).
bool parseDouble(std::string_view text, double &v)
{
    // The view is copied into a std::string so strtod has a terminator. An embedded NUL is
    // rejected, because strtod would stop there and ignore whatever follows. strtod skips leading
    // whitespace, and trailing spaces and tabs are allowed, but "1.5x" fails.
    std::string s(text);
    if (s.find('\0') != std::string::npos)
        return false;
    const char *b = s.c_str();
    char *end = nullptr;
    errno = 0;
    v = strtod(b, &end);
    if (end == b)
        return false;
    while (*end == ' ' || *end == '\t')
        end++;
    return *end == 0;
}

bool parseInt(std::string_view text, long long lo, long long hi, int32_t &v)
{
    // Base 10 only. Values beyond long long fail through ERANGE, and values outside LO..HI fail
    // too, so "300" is refused for a byte setting.
    std::string s(text);
    if (s.find('\0') != std::string::npos)
        return false;
    const char *b = s.c_str();
    char *end = nullptr;
    errno = 0;
    long long r = strtoll(b, &end, 10);
    if (end == b || errno == ERANGE)
        return false;
    while (*end == ' ' || *end == '\t')
        end++;
    if (*end || r < lo || r > hi)
        return false;
    v = int32_t(r);
    return true;
}

bool parseFloat(std::string_view text, float &v)
{
    double d;
    if (!parseDouble(text, d))
        return false;
    // Narrowed from double, so a value too large for a float is not rejected here.
    v = float(d);
    return true;
}

// Stores VALUE into setting S of the record REC; false when the value does not parse.
bool apply(const Setting &s, void *rec, std::string_view value, const _SNV_SCENE &S)
{
    // Parses first and writes the field only on success, so a bad value leaves the record
    // unchanged.
    unsigned char *p = static_cast<unsigned char *>(rec) + s.offset;
    switch (s.kind) {
    case K_FLOAT: {
        float v;
        if (!parseFloat(value, v))
            return false;
        memcpy(p, &v, 4);
        return true;
    }
    case K_INT: {
        int32_t v;
        if (!parseInt(value, INT32_MIN, INT32_MAX, v))
            return false;
        memcpy(p, &v, 4);
        return true;
    }
    case K_MATINDEX: {
        int32_t v;
        // Computed in long long. With no materials the upper bound is -1, so every index is
        // refused.
        if (!parseInt(value, 0, S.MATERIALS - 1LL, v))
            return false;
        memcpy(p, &v, 4);
        return true;
    }
    case K_BYTE: {
        int32_t v;
        if (!parseInt(value, 0, 255, v))
            return false;
        *p = uint8_t(v);
        return true;
    }
    case K_BOOL: {
        // Only the exact text "1" is true. Anything else, including "true" or " 1", stores false
        // and never fails.
        bool v = value == "1";
        memcpy(p, &v, 1);
        return true;
    }
    case K_TEXT: {
        // The whole _SNV_TEXT is overwritten starting from zero, so bytes past LEN are cleared.
        // Values longer than 255 bytes are cut, and spaces are kept.
        _SNV_TEXT t{};
        t.LEN = uint8_t(std::min(value.size(), size_t(255)));
        memcpy(t.CH, value.data(), t.LEN);
        memcpy(p, &t, sizeof t);
        return true;
    }
    case K_TRIPLE: {
        // Needs at least two commas. The third part runs to the end, so "1,2,3,4" fails because
        // "3,4" does not parse.
        size_t c1 = value.find(','), c2 = c1 == value.npos ? c1 : value.find(',', c1 + 1);
        if (c2 == value.npos)
            return false;
        float v[3];
        if (!parseFloat(value.substr(0, c1), v[0]) || !parseFloat(value.substr(c1 + 1, c2 - c1 - 1), v[1]) ||
            !parseFloat(value.substr(c2 + 1), v[2]))
            return false;
        memcpy(p, v, sizeof v);
        return true;
    }
    }
    return false;
}

bool sameName(const _SNV_TEXT &t, std::string_view name)
{
    // Exact byte match of equal length, so names are case-sensitive and "Box " differs from "Box".
    return t.LEN == name.size() && memcmp(t.CH, name.data(), t.LEN) == 0;
}

// The last record of the section named NAME, or null.
void *findRecord(_SNV_SCENE &S, Section sec, std::string_view name)
{
    // Searches from the last index down, so when names repeat, the line sets the last record with
    // that name. Null arrays leave their loop empty, and lights use the fixed array of
    // _SNV_LIGHTS.
    switch (sec) {
    case SEC_MATERIAL:
        for (int i = S.MATERIAL ? S.MATERIALS - 1 : -1; i >= 0; i--)
            if (sameName(S.MATERIAL[i].NAME, name))
                return &S.MATERIAL[i];
        break;
    case SEC_OBJECT:
        for (int i = S.OBJ ? S.OBJECTS - 1 : -1; i >= 0; i--)
            if (sameName(S.OBJ[i].NAME, name))
                return &S.OBJ[i];
        break;
    case SEC_LIGHT:
        for (int i = _SNV_LIGHTS - 1; i >= 0; i--)
            if (sameName(S.LIGHT[i].NAME, name))
                return &S.LIGHT[i];
        break;
    }
    return nullptr;
}

// Longest line read; longer lines are skipped whole.
const size_t MAXLINE = 1023;

void skip(int lineNo, const char *why, std::string_view line)
{
    // Logs at most the first 80 characters of the line.
    SYS_DbgPrintf(1, "[snv] settings line %d: %s; skipped: %.*s\n", lineNo, why, int(std::min(line.size(), size_t(80))),
                  line.data());
}

void applyLine(_SNV_SCENE &S, std::string_view line, int lineNo)
{
    size_t eq = line.find('='), open = line.find('('), dot = line.find('.');
    // The word ends at the first '=', '(' or '.'. For "object(Box).visible=1" the word is
    // "object", and for "camerafov=0.8" it is "camerafov".
    size_t keyEnd = std::min({eq, open, dot});
    if (eq == line.npos)
        return skip(lineNo, "no '='", line);
    // The value is everything after the first '=', untrimmed.
    std::string_view word = line.substr(0, keyEnd), value = line.substr(eq + 1);
    static const std::pair<const char *, size_t> camera[] = {{"camerafov", offsetof(_SNV_SCENE, CAMFOV)},
                                                             {"cameranear", offsetof(_SNV_SCENE, CAMNEAR)},
                                                             {"camerafar", offsetof(_SNV_SCENE, CAMFAR)}};
    for (const auto &c : camera) {
        if (word == c.first) {
            float v;
            if (!parseFloat(value, v))
                return skip(lineNo, "not a number", line);
            // Writes the float at the field's offset in the scene, as the settings table does for
            // records.
            memcpy(reinterpret_cast<unsigned char *>(&S) + c.second, &v, 4);
            return;
        }
    }
    Section sec;
    if (word == "material")
        sec = SEC_MATERIAL;
    else if (word == "object")
        sec = SEC_OBJECT;
    else if (word == "light")
        sec = SEC_LIGHT;
    else
        return skip(lineNo, "unknown key", line);
    size_t close = line.find(')');
    // Needs '(' before ')', and a '.' before '='. In "object(Box).visible=1" the name is "Box" and
    // the attribute is "visible".
    if (open == line.npos || close == line.npos || close < open || dot == line.npos || dot > eq)
        return skip(lineNo, "malformed", line);
    std::string_view name = line.substr(open + 1, close - open - 1), attr = line.substr(dot + 1, eq - dot - 1);
    // The name must match an existing record, so settings files cannot create materials, objects
    // or lights.
    void *rec = findRecord(S, sec, name);
    if (!rec)
        return skip(lineNo, "no such name", line);
    const Setting *s = settingOf(sec, attr);
    if (!s)
        return skip(lineNo, "unknown setting", line);
    if (!apply(*s, rec, value, S))
        return skip(lineNo, "bad value", line);
}

}  // namespace

void SNV_DumpCfgText(const _SNV_SCENE &SCENE, std::vector<char> &OUT)
{
    // Clears OUT first, so it holds only this scene's text.
    OUT.clear();
    Out o{OUT};
    const _SNV_SCENE &S = SCENE;
    o.line("# Scenova config file");
    o.line("#");
    o.line("camerafov=" + fmtFloat(S.CAMFOV));
    o.line("cameranear=" + fmtFloat(S.CAMNEAR));
    o.line("camerafar=" + fmtFloat(S.CAMFAR));
    o.line("#");
    for (const char *l :
         {"# Material Info", "# ", "#                  Texture min/mag filters:",
          "# 0 - NEAREST, 1 - LINEAR, 2 - MIPMAP_NEAREST, 3 - MIPMAP_LINEAR (default)", "# ",
          "# Depthtest : 0 -R/W ; 1 -R ; 2 -W ; 3 -N/A", "# Alphatest : 0 -N/A ; 0..1 -alpha testing value",
          "# Blend     : 0 -NO  ; 1 -ONE/ONE ; 2 -ALPHA ; 3 -1-ALPHA", "# "})
        o.line(l);
    // Null arrays write no records. Every light in the fixed array is written, named or not.
    for (int i = 0; S.MATERIAL && i < S.MATERIALS; i++)
        dumpMaterial(o, S.MATERIAL[i]);
    o.line("# Object Info");
    for (int i = 0; S.OBJ && i < S.OBJECTS; i++)
        dumpObject(o, S, S.OBJ[i]);
    o.line("# Light Info");
    for (const _SNV_LIGHT &l : S.LIGHT)
        settingLines(o, SEC_LIGHT, "light", l.NAME, &l, {"enabled", "pos", "ambient", "diffuse", "specular"});
    o.line("#");
}

int _SNV_DUMPCFG(const _SNV_SCENE &SCENE, const char *OUTPUTNAME)
{
    std::vector<char> text;
    SNV_DumpCfgText(SCENE, text);
    // Returns 0 on success. On failure it logs the reason and returns -1.
    if (SYS_FileSave(OUTPUTNAME, text.data(), text.size()) == 0)
        return 0;
    SYS_DbgPrintf(1, "[snv] settings: cannot write %s\n", SYS_FileSaveWhy());
    return -1;
}

void SNV_LoadCfgText(_SNV_SCENE &SCENE, const char *TEXT, size_t SIZE)
{
    // A null TEXT is read as empty, whatever SIZE says.
    std::string_view text(TEXT ? TEXT : "", TEXT ? SIZE : 0);
    int lineNo = 0;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == text.npos ? std::string_view() : text.substr(nl + 1);
        // Lines count from 1 and include skipped and comment lines, so logged numbers match the
        // file. One trailing '\r' is removed.
        lineNo++;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() > MAXLINE) {
            skip(lineNo, "line too long", line);
            continue;
        }
        // Only a '#' in the first column marks a comment. Blank lines and lines of spaces or tabs
        // are ignored.
        if (line.empty() || line[0] == '#' || line.find_first_not_of(" \t") == line.npos)
            continue;
        applyLine(SCENE, line, lineNo);
    }
    // MAXPASS is recomputed from every object's PASSNO after all lines are applied. Starting from
    // 0 means negative passes give 0, and so does a scene without objects.
    SCENE.MAXPASS = 0;
    for (int i = 0; SCENE.OBJ && i < SCENE.OBJECTS; i++)
        SCENE.MAXPASS = std::max(SCENE.MAXPASS, SCENE.OBJ[i].PASSNO);
}

int _SNV_LOADCFG(_SNV_SCENE &SCENE, const char *NAME)
{
    // A null name becomes "", which is then passed to SYS_FileOpen like any other name.
    if (!NAME)
        NAME = "";
    SYS_FILE_P f = SYS_FileOpen(NAME, SYS_FILE_TEXT);
    if (!f) {
        SYS_DbgPrintf(1, "Config file (%s) not found.\n", NAME);
        return -1;
    }
    int size = 0;
    char *text = static_cast<char *>(SYS_FileReadAll(f, &size, NAME));
    if (!text) {
        SYS_DbgPrintf(1, "[snv] settings: reading %s failed\n", NAME);
        return -1;
    }
    // Returns 0 once the file is read, even when lines were skipped. Only failing to open or read
    // the file gives -1.
    SNV_LoadCfgText(SCENE, text, size_t(size));
    SYS_MemFree(&text);
    return 0;
}
