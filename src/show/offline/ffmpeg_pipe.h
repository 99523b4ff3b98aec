// Encoding through the system's ffmpeg program: raw frames go down a pipe to its standard input, its
// messages into a temporary file that is read back when it fails.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

struct FFMPEG_PIPE {
    pid_t pid = -1;
    int fd = -1;          // write end of ffmpeg's standard input
    std::string errPath;  // ffmpeg's standard error
};

// The full path of PROGRAM found on $PATH, or an empty string.
std::string FFMPEG_Find(const char *program);
// Starts PROGRAM (a path) with ARGS in its own process group, so that Ctrl-C reaches only the show,
// which then closes the pipe and lets ffmpeg finish the file. 0, or -1 with *why set.
int FFMPEG_Start(FFMPEG_PIPE *ff, const std::string &program, const std::vector<std::string> &args, std::string *why);
// Writes the whole buffer; -1 when ffmpeg no longer reads (it exited, or the disk is full).
int FFMPEG_Write(FFMPEG_PIPE *ff, const void *data, size_t size);
// Closes the pipe and waits for ffmpeg: its exit status (128 + signal when killed), and the last
// lines it wrote to standard error in *said. The message file is removed.
int FFMPEG_Finish(FFMPEG_PIPE *ff, std::string *said);
