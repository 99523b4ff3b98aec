// Event-driven reader for the small XML subset of the framework's description files: elements with
// double-quoted attributes, text between tags and the declaration. It builds no tree and checks no
// nesting; each tag is reported to the caller's callbacks as it comes.
#pragma once

struct SYS_XML_t;

// Callbacks; their results are ignored. name is the element name, valid during the call. attrs and
// values are the handle's lists (num entries, document order, repeated names kept), valid until the
// next tag is parsed. text is valid during the call.
typedef int (*SYS_XMLOpen_t)(SYS_XML_t *h, const char *name, int num, const char *const *attrs,
                             const char *const *values);
typedef int (*SYS_XMLValue_t)(SYS_XML_t *h, const char *name, int num, const char *const *attrs,
                              const char *const *values, const char *text);
typedef int (*SYS_XMLClose_t)(SYS_XML_t *h, const char *name);

struct SYS_XML_t {
    SYS_XMLOpen_t XML_open;    // start tag (also an empty-element tag), or null
    SYS_XMLValue_t XML_value;  // the text after a start tag, or null
    SYS_XMLClose_t XML_close;  // end tag (also an empty-element tag), or null
    int type;                  // 0: the document came as a string; 1: it was read from a file
    char *buffer;              // the whole document, terminated
    char *name;                // the file name for type 1, else null
    int num;                   // attributes of the tag parsed last
    char **attrs;              // their names; the strings live in the same block as the array
    char **values;             // their values, same order and same kind of block
    void *param;               // the caller's data for the callbacks
};

// type 0: buffer is the document, copied. type 1: buffer is a file name, read whole through the file
// layer (so pack entries work). Null with SYS_ERR_ARG (other types, null buffer), SYS_ERR_NOMEM, or the
// file layer's error when the file does not open.
SYS_XML_t *SYS_XMLOpen(int type, const char *buffer);
// Any callback may be null. 0, or -1 with SYS_ERR_ARG for a null handle.
int SYS_XMLSetCB(SYS_XML_t *h, SYS_XMLOpen_t open, SYS_XMLValue_t value, SYS_XMLClose_t close, void *param);
// Walks the document once. It never rejects one: text outside tags is ignored, an unterminated tag
// ends the walk, and the document ends at its first zero byte. 0, or -1 with SYS_ERR_ARG (null
// handle) or SYS_ERR_NOMEM. Errors the callbacks set are left in place.
int SYS_XMLParse(SYS_XML_t *h);
// Releases the document, the name, the last attribute lists and the handle. 0, or -1 with SYS_ERR_ARG.
int SYS_XMLClose(SYS_XML_t *h);
