#include "base/xml.h"

#include <climits>
#include <cstring>

#include "base/error.h"
#include "base/file.h"
#include "base/log.h"
#include "base/mem.h"

static bool xml_space(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Appends what is left of f to buf (capacity cap, used bytes in use, room for a terminator kept).
// False when the buffer cannot grow.
static bool xml_read_rest(SYS_FILE_P f, char **buf, size_t *cap, size_t *used)
{
    for (;;) {
        if (*used == *cap) {
            // Full at the size the layer told: probe before doubling, so an exact guess costs nothing.
            char probe[4096];
            int n = SYS_FileRead(f, probe, int(sizeof probe));
            if (n <= 0)
                return true;
            size_t grown = *cap * 2 > *used + size_t(n) ? *cap * 2 : *used + size_t(n);
            if (grown >= INT_MAX || !SYS_MemRealloc(buf, grown + 1, "XMLOpen: document"))
                return false;
            memcpy(*buf + *used, probe, size_t(n));
            *cap = grown;
            *used += size_t(n);
            continue;
        }
        int n = SYS_FileRead(f, *buf + *used, int(*cap - *used));
        if (n <= 0)
            return true;
        *used += size_t(n);
    }
}

// The whole file as a terminated string, or null with the last error set.
static char *xml_read_file(const char *name)
{
    SYS_FILE_P f = SYS_FileOpen(name, SYS_FILE_TEXT);
    if (!f) {
        errPassOn();
        return nullptr;
    }
    int size = SYS_FileHandleSize(f);
    size_t cap = size > 0 ? size_t(size) : 4096;
    size_t used = 0;
    char *buf = static_cast<char *>(SYS_MemGet(cap + 1, "XMLOpen: document"));
    bool ok = buf && xml_read_rest(f, &buf, &cap, &used);
    SYS_FileClose(f);
    if (!ok) {
        SYS_MemFree(&buf);
        errSetLastError(SYS_ERR_NOMEM);
        return nullptr;
    }
    buf[used] = 0;
    return buf;
}

SYS_XML_t *SYS_XMLOpen(int type, const char *buffer)
{
    errClear();
    if ((type != 0 && type != 1) || !buffer) {
        errSetLastError(SYS_ERR_ARG);
        return nullptr;
    }
    SYS_XML_t *h = static_cast<SYS_XML_t *>(SYS_MemGet(sizeof(SYS_XML_t), "XMLOpen: handle"));
    if (!h) {
        errSetLastError(SYS_ERR_NOMEM);
        return nullptr;
    }
    h->type = type;
    if (type == 0) {
        SYS_DBG(2 * DBG.dbg_xml, "xml", "open input buffer: %p\n", static_cast<const void *>(buffer));
        h->buffer = SYS_StrDup(buffer);
        if (!h->buffer)
            errSetLastError(SYS_ERR_NOMEM);
    } else {
        SYS_DBG(2 * DBG.dbg_xml, "xml", "open input file: %s\n", buffer);
        h->name = SYS_StrDup(buffer);
        if (!h->name)
            errSetLastError(SYS_ERR_NOMEM);
        else
            h->buffer = xml_read_file(buffer);
    }
    if (!h->buffer) {
        SYS_MemFree(&h->name);
        SYS_MemFree(&h);
        return nullptr;
    }
    return h;
}

int SYS_XMLSetCB(SYS_XML_t *h, SYS_XMLOpen_t open, SYS_XMLValue_t value, SYS_XMLClose_t close, void *param)
{
    errClear();
    if (!h) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    h->XML_open = open;
    h->XML_value = value;
    h->XML_close = close;
    h->param = param;
    return 0;
}

static void xml_free_attrs(SYS_XML_t *h)
{
    SYS_MemFree(&h->attrs);
    SYS_MemFree(&h->values);
    h->num = 0;
}

// Calls visit(name, name_end, value, value_end) for each attribute from at to the end of the tag:
// a name up to '=', a value between the next two double quotes. Stops at '/', '>', the end, or
// where no '=' or no pair of quotes follows.
template <class Visit>
static void xml_scan_attrs(const char *at, Visit visit)
{
    for (;;) {
        while (xml_space(*at))
            at++;
        if (!*at || *at == '/' || *at == '>')
            return;
        const char *eq = strchr(at, '=');
        const char *open = eq ? strchr(eq + 1, '"') : nullptr;
        const char *close = open ? strchr(open + 1, '"') : nullptr;
        if (!close)
            return;
        visit(at, eq, open + 1, close);
        at = close + 1;
    }
}

// An array of n string pointers followed by the strings, in one block; null when it cannot be had.
static char **xml_string_block(int n, size_t bytes, const char *info)
{
    return static_cast<char **>(SYS_MemGet(size_t(n) * sizeof(char *) + bytes, info));
}

// Attribute names: line ends and tabs become spaces, spaces are trimmed at both ends.
static char *xml_put_name(char *out, const char *from, const char *to)
{
    while (from < to && xml_space(*from))
        from++;
    while (to > from && xml_space(to[-1]))
        to--;
    for (; from < to; from++)
        *out++ = xml_space(*from) ? ' ' : *from;
    *out++ = 0;
    return out;
}

static char *xml_put_value(char *out, const char *from, const char *to)
{
    memcpy(out, from, size_t(to - from));
    out += to - from;
    *out++ = 0;
    return out;
}

// Rebuilds the handle's attribute lists from the tag text from at. -1 when they cannot be allocated.
static int xml_collect_attrs(SYS_XML_t *h, const char *at)
{
    int n = 0;
    size_t name_bytes = 0, value_bytes = 0;
    xml_scan_attrs(at, [&](const char *name, const char *name_end, const char *value, const char *value_end) {
        n++;
        name_bytes += size_t(name_end - name) + 1;
        value_bytes += size_t(value_end - value) + 1;
    });
    if (!n)
        return 0;
    h->attrs = xml_string_block(n, name_bytes, "XMLParse: attribute names");
    h->values = xml_string_block(n, value_bytes, "XMLParse: attribute values");
    if (!h->attrs || !h->values) {
        xml_free_attrs(h);
        return -1;
    }
    char *names = reinterpret_cast<char *>(h->attrs + n);
    char *values = reinterpret_cast<char *>(h->values + n);
    int i = 0;
    xml_scan_attrs(at, [&](const char *name, const char *name_end, const char *value, const char *value_end) {
        h->attrs[i] = names;
        h->values[i] = values;
        names = xml_put_name(names, name, name_end);
        values = xml_put_value(values, value, value_end);
        i++;
    });
    h->num = n;
    return 0;
}

// Parses the tag text "<...>" in tag: sets the attribute lists and leaves the element name in tag.
// -1 when the lists cannot be allocated.
static int xml_parse_tag(SYS_XML_t *h, char *tag)
{
    xml_free_attrs(h);
    size_t end = 0;
    while (tag[end] && !xml_space(tag[end]) && tag[end] != '>')
        end++;
    if (xml_collect_attrs(h, tag + end) != 0)
        return -1;
    // '<' and '/' anywhere in the name are dropped.
    size_t len = 0;
    for (size_t i = 0; i < end; i++)
        if (tag[i] != '<' && tag[i] != '/')
            tag[len++] = tag[i];
    tag[len] = 0;
    return 0;
}

// One pass over the document with the two work buffers, each as large as the document.
static int xml_walk(SYS_XML_t *h, char *tag, char *text)
{
    const char *at = h->buffer;
    for (;;) {
        const char *lt = strchr(at, '<');
        const char *gt = lt ? strchr(lt + 1, '>') : nullptr;
        if (!gt)
            return 0;
        size_t len = size_t(gt - lt) + 1;
        memcpy(tag, lt, len);
        tag[len] = 0;
        at = gt + 1;
        if (lt[1] == '/') {
            if (h->XML_close) {
                if (xml_parse_tag(h, tag) != 0)
                    return -1;
                h->XML_close(h, tag);
            }
            continue;
        }
        if (lt[1] == '?')
            continue;
        if (xml_parse_tag(h, tag) != 0)
            return -1;
        if (h->XML_open)
            h->XML_open(h, tag, h->num, h->attrs, h->values);
        if (gt[-1] == '/') {
            if (h->XML_close)
                h->XML_close(h, tag);
            continue;
        }
        const char *next = strchr(at, '<');
        if (!next)
            return 0;
        memcpy(text, at, size_t(next - at));
        text[next - at] = 0;
        if (h->XML_value)
            h->XML_value(h, tag, h->num, h->attrs, h->values, text);
        at = next;
    }
}

int SYS_XMLParse(SYS_XML_t *h)
{
    errClear();
    if (!h || !h->buffer) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    size_t len = strlen(h->buffer);
    char *tag = static_cast<char *>(SYS_MemGet(len + 1, "XMLParse: tag"));
    char *text = static_cast<char *>(SYS_MemGet(len + 1, "XMLParse: text"));
    int rc = tag && text ? xml_walk(h, tag, text) : -1;
    SYS_MemFree(&tag);
    SYS_MemFree(&text);
    if (rc != 0)
        errSetLastError(SYS_ERR_NOMEM);
    return rc;
}

int SYS_XMLClose(SYS_XML_t *h)
{
    errClear();
    if (!h) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    xml_free_attrs(h);
    SYS_MemFree(&h->buffer);
    SYS_MemFree(&h->name);
    SYS_MemFree(&h);
    return 0;
}
