// Character-set conversion of 8-bit ISO/IEC 8859 text into big-endian UCS-2 or UCS-4 code units, from tables
// of our own (no system converter is used).
#pragma once

// Targets of SYS_IConvToUCS.
enum { SYS_ICONV_UCS2 = 30, SYS_ICONV_UCS4 = 31 };

// One conversion: table holds 256 code points of item_size bytes each as native integers, indexed by the
// input byte.
struct miniconv_table_t {
    const char *name;  // "ISO88591 to UCS2", ...
    int from;          // the ISO/IEC 8859 part
    int to;            // SYS_ICONV_UCS2 or SYS_ICONV_UCS4
    int item_size;     // 2 or 4
    const void *table;
};

// Converts insize bytes at in, text of ISO/IEC 8859 part from (1, 2, 4, 5, 9, 10, 13, 14 or 15), into insize
// big-endian code units of to at out, which must hold insize * 2 (UCS-2) or insize * 4 (UCS-4) bytes; *outsize
// receives that byte count. The output is not terminated. 0; -1 with SYS_ERR_NOBACKEND when no table converts
// from into to, or SYS_ERR_ARG for a negative insize, a byte count beyond an int or a null pointer (in and out
// may be null for insize 0). out is untouched on failure.
int SYS_IConvToUCS(int from, int to, const void *in, int insize, void *out, int *outsize);
