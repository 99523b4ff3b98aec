// Small in-place string operations, separator fields and percent-encoding.
#pragma once

char *SYS_StrSwap(char *in, char what, char whereof);
char *SYS_TrimLeft(char *in);
char *SYS_Trim(char *in);
char *SYS_StrLwr(char *in);
char *SYS_StrUpr(char *in);

int SYS_Items(const char *in, char sep);
// Copies field num into out (out may be in); out must hold strlen(in) + 1 bytes.
char *SYS_Cut(const char *in, char *out, char sep, int num);
int SYS_Cuti(const char *in, char sep, int num);
unsigned SYS_Cutu(const char *in, char sep, int num);
float SYS_Cutf(const char *in, char sep, int num);

// A new string with every occurrence of what replaced by whereof.
char *SYS_StrRep(const char *in, const char *what, const char *whereof);

// out must hold 3 * strlen(in) + 1 bytes.
char *SYS_Str2Uri(const char *in, char *out);
char *SYS_Uri2Str(const char *in, char *out);
