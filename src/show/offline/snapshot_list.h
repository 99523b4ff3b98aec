// The show times of a batch of offline snapshots: a text file with one time in milliseconds per line.
#pragma once

#include <cstddef>
#include <vector>

enum { SNAPSHOT_LIST_MAXBYTES = 65536 };

// Blank lines and lines starting with '#' are skipped; a time may be followed by spaces and a '#'
// comment. The times come back sorted without repeats, so a batch plays them in show order.
// 0 on success; -1 on a bad line (its number in *BADLINE, 0 for an empty list), a time outside
// 0 .. LIMIT-1 or an over-long text.
int SNAPSHOT_ParseList(const char *TEXT, size_t SIZE, int LIMIT, std::vector<int> &OUT, int *BADLINE);

// The same from a file; -1 with *BADLINE = 0 when the file cannot be read or is too long.
int SNAPSHOT_ReadList(const char *PATH, int LIMIT, std::vector<int> &OUT, int *BADLINE);
