// A document walked once from a string and once read through the file layer: both walks must
// report the same events, and every name, attribute and text handed out must keep the reader's
// promises whatever the bytes say.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/file.h"
#include "base/mem.h"
#include "base/xml.h"
#include "fuzz_input.h"

namespace {

struct Walk {
    std::string digest;
    size_t tags = 0;
};

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

// Names never hold the characters that end or are dropped from them.
void checkName(const char *name)
{
    check(name && !strpbrk(name, "<>/ \t\r\n"));
}

void addAttrs(SYS_XML_t *h, Walk &w, int num, const char *const *attrs, const char *const *values)
{
    check(num == h->num && num >= 0 && (num == 0 || (attrs && values)));
    for (int i = 0; i < num; i++) {
        size_t n = strlen(attrs[i]);
        check(!strpbrk(attrs[i], "\t\r\n") && (n == 0 || (attrs[i][0] != ' ' && attrs[i][n - 1] != ' ')));
        check(!strchr(values[i], '"') && !strchr(values[i], '>'));
        w.digest.append(attrs[i]).append("=").append(values[i]).append(";");
    }
}

int onOpen(SYS_XML_t *h, const char *name, int num, const char *const *attrs, const char *const *values)
{
    Walk &w = *static_cast<Walk *>(h->param);
    checkName(name);
    w.tags++;
    w.digest.append("<").append(name).append(" ");
    addAttrs(h, w, num, attrs, values);
    return 0;
}

int onText(SYS_XML_t *h, const char *name, int num, const char *const *attrs, const char *const *values,
           const char *text)
{
    Walk &w = *static_cast<Walk *>(h->param);
    checkName(name);
    check(text && !strchr(text, '<'));
    w.digest.append("[").append(name).append(" ");
    addAttrs(h, w, num, attrs, values);
    w.digest.append(text).append("]");
    return 0;
}

int onClose(SYS_XML_t *h, const char *name)
{
    Walk &w = *static_cast<Walk *>(h->param);
    checkName(name);
    w.tags++;
    w.digest.append("</").append(name).append(">");
    return 0;
}

Walk walk(SYS_XML_t *h)
{
    Walk w;
    check(h != nullptr);
    check(SYS_XMLSetCB(h, onOpen, onText, onClose, &w) == 0);
    check(SYS_XMLParse(h) == 0);
    check(SYS_XMLClose(h) == 0);
    return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    int blocks = SYS_MemBlocks();
    std::string text(reinterpret_cast<const char *>(data), size);
    Walk fromString = walk(SYS_XMLOpen(0, text.c_str()));
    Walk fromFile = walk(SYS_XMLOpen(1, FuzzInputPath(data, size)));
    check(fromString.digest == fromFile.digest);
    // Every tag takes at least two bytes, an empty-element tag reports twice from three.
    check(fromString.tags <= size);
    check(SYS_MemBlocks() == blocks);
    return 0;
}
