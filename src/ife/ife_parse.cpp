// The ".ife" text format: one value per line, "#" lines skipped, keys as eleven space-separated
// reals. Every count and number is checked, so a damaged file is refused instead of trusted.
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/file.h"
#include "base/log.h"
#include "base/mem.h"
#include "ife/ife.h"

namespace {

struct reader {
    SYS_FILE_P f;
    int line;  // lines read so far
    ife_error *err;
};

int fail(reader &r, const char *format, ...) __attribute__((format(printf, 2, 3)));
int fail(reader &r, const char *format, ...)
{
    if (r.err) {
        r.err->line = r.line;
        va_list ap;
        va_start(ap, format);
        vsnprintf(r.err->reason, sizeof r.err->reason, format, ap);
        va_end(ap);
    }
    return -1;
}

bool blank(char c)
{
    return (unsigned char)c <= ' ';
}

// Strips spaces and control characters from both ends, in place.
char *trim(char *s)
{
    while (*s && blank(*s))
        s++;
    size_t n = strlen(s);
    while (n > 0 && blank(s[n - 1]))
        s[--n] = '\0';
    return s;
}

// The next line that is not a comment, trimmed and cut to IFE_MAXVALUE characters, into value.
int read_value(reader &r, char (&value)[IFE_MAXVALUE + 1])
{
    // Two spare bytes tell a line of IFE_MAXLINE characters from a longer one.
    char raw[IFE_MAXLINE + 3];
    for (;;) {
        if (!SYS_FileGetStr(r.f, raw, sizeof raw)) {
            r.line++;
            return fail(r, "unexpected end of file");
        }
        r.line++;
        if (strlen(raw) > IFE_MAXLINE)
            return fail(r, "line longer than %d characters", IFE_MAXLINE);
        if (raw[0] != '#')
            break;
    }
    snprintf(value, sizeof value, "%s", trim(raw));
    SYS_DbgPrintf(1, "%s\n", value);
    return 0;
}

// A whole field of decimal digits with an optional sign, within [lo, hi].
bool parse_int(const char *s, long long lo, long long hi, long long *out)
{
    const char *p = s, *end = s + strlen(s);
    if (p < end && *p == '+')
        p++;
    if (p == end || *p == '+')
        return false;
    long long v = 0;
    auto [at, ec] = std::from_chars(p, end, v, 10);
    if (ec != std::errc() || at != end || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

// A whole field holding a finite decimal real (no locale involved).
bool parse_real(const char *s, size_t n, double *out)
{
    const char *p = s, *end = s + n;
    if (p < end && *p == '+')
        p++;
    if (p == end || (p != s && (*p == '+' || *p == '-')))
        return false;
    double v = 0;
    auto [at, ec] = std::from_chars(p, end, v, std::chars_format::general);
    if (ec != std::errc() || at != end || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

int read_count(reader &r, const char *what, long long lo, long long hi, long long *out)
{
    char value[IFE_MAXVALUE + 1];
    if (read_value(r, value))
        return -1;
    if (!parse_int(value, lo, hi, out))
        return fail(r, "%s is not a whole number in %lld .. %lld", what, lo, hi);
    return 0;
}

int read_text(reader &r, char (&dst)[256])
{
    char value[IFE_MAXVALUE + 1];
    if (read_value(r, value))
        return -1;
    memcpy(dst, value, sizeof dst);
    return 0;
}

// Reals rounded to integers, halves to even; out-of-range values saturate first.
int32_t round_int(double v)
{
    if (v <= double(INT32_MIN))
        return INT32_MIN;
    if (v >= double(INT32_MAX))
        return INT32_MAX;
    return int32_t(std::nearbyint(v));
}

float to_float(double v)
{
    return float(std::fmax(-double(FLT_MAX), std::fmin(double(FLT_MAX), v)));
}

enum { KEY_FIELDS = 11 };

// "TIME X Y INTERPOLATION ANGLE WIDTH HEIGHT R G B A", one space between fields.
int read_key(reader &r, ife_keys *k)
{
    char value[IFE_MAXVALUE + 1];
    if (read_value(r, value))
        return -1;
    double v[KEY_FIELDS];
    const char *p = value;
    int fields = 0;
    while (fields < KEY_FIELDS) {
        const char *sp = strchr(p, ' ');
        size_t n = sp ? size_t(sp - p) : strlen(p);
        if (!parse_real(p, n, &v[fields]))
            return fail(r, "key field %d is not a number", fields + 1);
        fields++;
        if (!sp)
            break;
        p = sp + 1;
    }
    // Anything after the eleventh field is not read.
    if (fields < KEY_FIELDS)
        return fail(r, "key has %d fields, needs %d", fields, KEY_FIELDS);
    k->TIME = round_int(v[0]);
    k->X = to_float(v[1]);
    k->Y = to_float(v[2]);
    k->INTERPOLATION = uint8_t(uint32_t(round_int(v[3])) & 0xFF);
    k->ANGLE = to_float(v[4]);
    k->WIDTH = to_float(v[5]);
    k->HEIGHT = to_float(v[6]);
    k->R = to_float(v[7]);
    k->G = to_float(v[8]);
    k->B = to_float(v[9]);
    k->A = to_float(v[10]);
    return 0;
}

int read_layer(reader &r, ife_layer *l)
{
    if (read_text(r, l->TEXTURENAME))
        return -1;
    if (!l->TEXTURENAME[0])
        return fail(r, "empty texture name");
    if (read_text(r, l->TEXTUREPATH))
        return -1;
    long long keys, blend;
    if (read_text(r, l->LAYERNAME) || read_count(r, "key count", 0, IFE_MAXKEYS, &keys) ||
        read_count(r, "blend mode", INT32_MIN, INT32_MAX, &blend))
        return -1;
    l->BLEND = uint8_t(uint64_t(blend) & 0xFF);
    if (keys > 0) {
        l->KEY = static_cast<ife_keys *>(SYS_MemGet(sizeof(ife_keys) * size_t(keys), "Animation keys for interface"));
        if (!l->KEY)
            return fail(r, "out of memory");
    }
    l->KEYS = int32_t(keys);
    for (int j = 0; j < l->KEYS; j++) {
        if (read_key(r, &l->KEY[j]))
            return -1;
        if (j > 0 && l->KEY[j].TIME < l->KEY[j - 1].TIME)
            return fail(r, "key times must not go backwards");
    }
    return 0;
}

}  // namespace

void IFE_RELEASE(ife_interface *SCENE)
{
    if (!SCENE)
        return;
    if (SCENE->LAYERS)
        for (int i = 0; i < SCENE->NUMOFLAYERS; i++)
            SYS_MemFree(&SCENE->LAYERS[i].KEY);
    SYS_MemFree(&SCENE->LAYERS);
    SCENE->NUMOFLAYERS = 0;
    SCENE->KEYS = 0;
}

int IFE_PARSE(ife_interface *SCENE, SYS_File_t *F, ife_error *err)
{
    if (err)
        *err = ife_error{};
    if (!SCENE || !F) {
        if (err)
            snprintf(err->reason, sizeof err->reason, "no file");
        return -1;
    }
    *SCENE = ife_interface{};
    reader r{F, 0, err};
    long long layers, keys;
    if (read_count(r, "layer count", 0, IFE_MAXLAYERS, &layers) ||
        read_count(r, "header value", INT32_MIN, INT32_MAX, &keys))
        return -1;
    SCENE->KEYS = int32_t(keys);
    if (layers > 0) {
        SCENE->LAYERS = static_cast<ife_layer *>(SYS_MemGet(sizeof(ife_layer) * size_t(layers), "Interface layers"));
        if (!SCENE->LAYERS)
            return fail(r, "out of memory");
    }
    // Counted as they are read, so a failure releases exactly what was taken.
    for (int i = 0; i < layers; i++) {
        SCENE->NUMOFLAYERS = i + 1;
        if (read_layer(r, &SCENE->LAYERS[i])) {
            IFE_RELEASE(SCENE);
            return -1;
        }
    }
    return 0;
}

bool IFE_CACHENAME(const char *TEXTURENAME)
{
    return strcmp(TEXTURENAME, "white.tga") && strncmp(TEXTURENAME, "BUF", 3) && strcmp(TEXTURENAME, "RT") &&
           strcmp(TEXTURENAME, "GLOW");
}
