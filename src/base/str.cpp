/*
 * String helpers on the framework allocator. Most of them edit the caller's buffer in place and
 * return it: character swap, trimming, ASCII case, and fields cut at a separator. The duplicate
 * and replace functions return new allocations. The numeric field readers cut a temporary copy
 * through SYS_Cut and convert it. A percent-encoding pair converts text to and from URI form in a
 * buffer the caller provides.
 */
#include "base/str.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/error.h"
#include "base/mem.h"

// file and line go to the allocator. The info tag is cut to 63 characters, so long strings are
// only named in part.
char *_SYS_StrDup(const char *str, const char *file, int line)
{
    if (!str)
        return nullptr;
    char info[64];
    snprintf(info, sizeof info, "StrDup: %s", str);
    size_t n = strlen(str) + 1;
    char *copy = (char *)_SYS_MemGet(n, file, line, info);
    if (copy)
        memcpy(copy, str, n);
    return copy;
}

// Every occurrence of what becomes whereof. When whereof is the zero byte, the first replacement
// ends the string, so the loop stops: "a=b=c" with '=' gives "a".
char *SYS_StrSwap(char *in, char what, char whereof)
{
    if (!in)
        return nullptr;
    for (char *c = in; *c; c++)
        if (*c == what) {
            *c = whereof;
            if (!whereof)
                break;
        }
    return in;
}

char *SYS_TrimLeft(char *in)
{
    if (!in)
        return nullptr;
    // Only spaces are skipped, not tabs. The move includes the terminator.
    size_t skip = strspn(in, " ");
    if (skip)
        memmove(in, in + skip, strlen(in + skip) + 1);
    return in;
}

char *SYS_Trim(char *in)
{
    if (!SYS_TrimLeft(in))
        return nullptr;
    size_t n = strlen(in);
    // The check on n keeps an empty or all-space string from reading before its start.
    while (n && in[n - 1] == ' ')
        in[--n] = 0;
    return in;
}

char *SYS_StrLwr(char *in)
{
    if (!in)
        return nullptr;
    for (char *c = in; *c; c++)
        if (*c >= 'A' && *c <= 'Z')
            *c = (char)(*c - 'A' + 'a');
    return in;
}

char *SYS_StrUpr(char *in)
{
    if (!in)
        return nullptr;
    for (char *c = in; *c; c++)
        if (*c >= 'a' && *c <= 'z')
            *c = (char)(*c - 'a' + 'A');
    return in;
}

// Counts separators, not fields: "a,b,c" with ',' gives 2. A null string or zero separator gives
// 0.
int SYS_Items(const char *in, char sep)
{
    int n = 0;
    if (in && sep)
        for (; *in; in++)
            n += *in == sep;
    return n;
}

// Fields are counted from 0: "a,b,c" with num 1 gives "b". A num past the last field or below 0
// gives an empty string.
char *SYS_Cut(const char *in, char *out, char sep, int num)
{
    if (!in || !out || !sep)
        return nullptr;
    const char *start = in;
    for (int i = 0; i < num && start; i++) {
        start = strchr(start, sep);
        if (start)
            start++;
    }
    if (!start || num < 0) {
        out[0] = 0;
        return out;
    }
    const char *end = strchr(start, sep);
    size_t len = end ? (size_t)(end - start) : strlen(start);
    memmove(out, start, len);  // out may be in
    out[len] = 0;
    return out;
}

// Field num of in (or all of it when sep is the zero byte) on a temporary copy.
template <class T, class F>
static T cut_number(const char *in, char sep, int num, F convert)
{
    // A null input or a failed copy gives 0, the same as a parsed zero.
    if (!in)
        return 0;
    char *tmp = SYS_StrDup(in);
    if (!tmp)
        return 0;
    // With a zero separator the whole string is converted.
    if (sep)
        SYS_Cut(tmp, tmp, sep, num);
    T v = convert(tmp);
    SYS_MemFree(&tmp);
    return v;
}

int SYS_Cuti(const char *in, char sep, int num)
{
    // Base 10; text without leading digits gives 0.
    return cut_number<int>(in, sep, num, [](const char *s) { return (int)strtol(s, nullptr, 10); });
}

unsigned SYS_Cutu(const char *in, char sep, int num)
{
    return cut_number<unsigned>(in, sep, num, [](const char *s) { return (unsigned)strtoul(s, nullptr, 10); });
}

float SYS_Cutf(const char *in, char sep, int num)
{
    return cut_number<float>(in, sep, num, [](const char *s) { return strtof(s, nullptr); });
}

static size_t count_occurrences(const char *in, const char *what, bool overlap)
{
    // With overlap the scan steps one byte at a time: "aa" occurs twice in "aaa".
    size_t n = 0, step = overlap ? 1 : strlen(what);
    for (const char *p = strstr(in, what); p; p = strstr(p + step, what))
        n++;
    return n;
}

char *SYS_StrRep(const char *in, const char *what, const char *whereof)
{
    errClear();
    if (!in || !what || !whereof || !*what) {
        errSetLastError(SYS_ERR_ARG);
        return nullptr;
    }
    size_t wl = strlen(what), rl = strlen(whereof);
    // The overlapping count is at least the number of replacements made, so the size is an upper
    // bound. For "aaa", "aa" and "xyz": 3 + 3*2 + 1 = 10 bytes are reserved, and the result "xyza"
    // uses 5.
    size_t size = strlen(in) + rl * count_occurrences(in, what, true) + 1;
    char *out = (char *)SYS_MemGet(size, "SYS_StrRep: new buffer");
    if (!out) {
        errSetLastError(SYS_ERR_NOMEM);
        return nullptr;
    }
    char *o = out;
    for (const char *p = in; *p;) {
        // Each match is consumed whole and the scan continues behind it, so matches never overlap
        // here.
        if (strncmp(p, what, wl) == 0) {
            memcpy(o, whereof, rl);
            o += rl;
            p += wl;
        } else {
            *o++ = *p++;
        }
    }
    *o = 0;
    return out;
}

static bool uri_plain(unsigned char c)
{
    // Only ASCII letters, digits and dot stay as they are; every other byte becomes %XX.
    return c == '.' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

char *SYS_Str2Uri(const char *in, char *out)
{
    static const char hex[] = "0123456789ABCDEF";
    if (!in)
        return nullptr;
    // An empty input is returned itself, and out is not written.
    if (!*in)
        return (char *)in;
    // out must hold up to three times the input length plus the terminator.
    char *o = out;
    for (const unsigned char *p = (const unsigned char *)in; *p; p++) {
        if (uri_plain(*p)) {
            *o++ = (char)*p;
        } else {
            *o++ = '%';
            *o++ = hex[*p >> 4];
            *o++ = hex[*p & 15];
        }
    }
    *o = 0;
    return out;
}

static int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

char *SYS_Uri2Str(const char *in, char *out)
{
    if (!in)
        return nullptr;
    if (!*in)
        return (char *)in;
    char *o = out;
    for (const char *p = in; *p;) {
        // Only a '%' followed by two hex digits is decoded; "%zz" or a '%' at the end is copied as
        // it is. p[1] is tested before p[2], so nothing past the terminator is read.
        if (p[0] == '%' && p[1] && p[2] && hex_value(p[1]) >= 0 && hex_value(p[2]) >= 0) {
            *o++ = (char)(hex_value(p[1]) * 16 + hex_value(p[2]));
            p += 3;
        } else {
            *o++ = *p++;
        }
    }
    *o = 0;
    return out;
}
