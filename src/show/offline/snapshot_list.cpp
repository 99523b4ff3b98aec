/*
 * Turns a text of millisecond times into a sorted list without repeats. ReadList loads a file for
 * ParseList, which splits it into lines; parse_line takes one decimal time per line, and the first
 * bad line rejects the whole list.
 */
#include "show/offline/snapshot_list.h"

#include <algorithm>
#include <cstdio>

static bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// One line of the list: -1 bad, 0 nothing, 1 a time in *MS.
static int parse_line(const char *p, const char *end, int limit, int *ms)
{
    while (p < end && is_space(*p))
        p++;
    if (p == end || *p == '#')
        return 0;
    long v = 0;
    const char *digits = p;
    while (p < end && *p >= '0' && *p <= '9') {
        v = v * 10 + (*p - '0');
        // The check runs on every digit, so v never grows past LIMIT*10: with LIMIT 1000, "999"
        // passes and "1000" fails at its last digit.
        if (v >= limit)
            return -1;
        p++;
    }
    if (p == digits)
        return -1;
    while (p < end && is_space(*p))
        p++;
    // "12 # note" is accepted; "12x" and "1 2" are bad lines.
    if (p != end && *p != '#')
        return -1;
    *ms = (int)v;
    return 1;
}

int SNAPSHOT_ParseList(const char *TEXT, size_t SIZE, int LIMIT, std::vector<int> &OUT, int *BADLINE)
{
    OUT.clear();
    *BADLINE = 0;
    if (SIZE > SNAPSHOT_LIST_MAXBYTES || LIMIT <= 0 || (SIZE && !TEXT))
        return -1;
    const char *p = TEXT, *end = TEXT + SIZE;
    for (int line = 1; p < end; line++) {
        const char *eol = std::find(p, end, '\n');
        int ms = 0;
        int r = parse_line(p, eol, LIMIT, &ms);
        if (r < 0) {
            OUT.clear();
            *BADLINE = line;
            return -1;
        }
        if (r > 0)
            OUT.push_back(ms);
        // A last line without a newline is still read, and a final newline adds no empty line.
        p = eol == end ? end : eol + 1;
    }
    std::sort(OUT.begin(), OUT.end());
    // Lines "5", "3", "5" become 3, 5.
    OUT.erase(std::unique(OUT.begin(), OUT.end()), OUT.end());
    return OUT.empty() ? -1 : 0;
}

int SNAPSHOT_ReadList(const char *PATH, int LIMIT, std::vector<int> &OUT, int *BADLINE)
{
    OUT.clear();
    *BADLINE = 0;
    FILE *f = PATH ? std::fopen(PATH, "rb") : nullptr;
    if (!f)
        return -1;
    // One byte past the limit lets n tell an over-long file from one of exactly the limit.
    std::vector<char> text(SNAPSHOT_LIST_MAXBYTES + 1);
    size_t n = std::fread(text.data(), 1, text.size(), f);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed || n > SNAPSHOT_LIST_MAXBYTES)
        return -1;
    return SNAPSHOT_ParseList(text.data(), n, LIMIT, OUT, BADLINE);
}
