/*
 * Runs an external encoder as a child process fed through a pipe. FFMPEG_Find locates the program
 * on $PATH. FFMPEG_Start forks it with standard input on the pipe's read end and standard error in
 * a temporary file. FFMPEG_Write pushes whole buffers into the write end. FFMPEG_Finish closes the
 * pipe, reaps the child and returns the last lines of its messages. Write and Finish use the pid,
 * fd and errPath that a successful Start fills in.
 */
#include "show/offline/ffmpeg_pipe.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

std::string FFMPEG_Find(const char *program)
{
    const char *path = getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        // An empty PATH entry, as in "a::b", stands for the current directory.
        std::string full = (dir.empty() ? std::string(".") : dir) + "/" + program;
        struct stat st;
        if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(full.c_str(), X_OK) == 0)
            return full;
    }
    return "";
}

int FFMPEG_Start(FFMPEG_PIPE *ff, const std::string &program, const std::vector<std::string> &args, std::string *why)
{
    char errPath[] = "/tmp/orvelle-ffmpeg-XXXXXX";
    int errFd = mkstemp(errPath);
    int fds[2];
    // O_CLOEXEC keeps the write end out of the child after execv, so that the encoder sees the end
    // of its input once the show closes its own copy.
    if (errFd < 0 || pipe2(fds, O_CLOEXEC) != 0) {
        *why = std::string("cannot start ffmpeg: ") + strerror(errno);
        if (errFd >= 0) {
            close(errFd);
            unlink(errPath);
        }
        return -1;
    }
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        dup2(fds[0], 0);
        dup2(errFd, 2);
        // If /dev/null cannot be opened, the child keeps the show's standard output.
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
            dup2(null, 1);
        execv(program.c_str(), argv.data());
        // When execv fails, FFMPEG_Finish later reads 127 as the exit code.
        _exit(127);
    }
    close(fds[0]);
    close(errFd);
    if (pid < 0) {
        close(fds[1]);
        unlink(errPath);
        *why = std::string("cannot start ffmpeg: ") + strerror(errno);
        return -1;
    }
    // A reader that has gone must give a write error, not end the show.
    signal(SIGPIPE, SIG_IGN);
    ff->pid = pid;
    ff->fd = fds[1];
    ff->errPath = errPath;
    return 0;
}

int FFMPEG_Write(FFMPEG_PIPE *ff, const void *data, size_t size)
{
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        // A short write moves p forward and the loop writes the rest; because SIGPIPE is ignored,
        // a reader that has exited makes write return -1 here.
        ssize_t n = write(ff->fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return -1;
        p += n;
        size -= (size_t)n;
    }
    return 0;
}

// The last few non-empty lines of a text file.
static std::string tail_lines(const std::string &path, int count)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    std::string out;
    // With 10 lines and count 4 the loop starts at index 6; with 4 lines or fewer it starts at 0.
    for (size_t i = lines.size() > (size_t)count ? lines.size() - count : 0; i < lines.size(); i++)
        out += lines[i] + "\n";
    return out;
}

int FFMPEG_Finish(FFMPEG_PIPE *ff, std::string *said)
{
    if (ff->fd >= 0)
        close(ff->fd);
    ff->fd = -1;
    int status = 0, code = -1;
    while (ff->pid > 0 && waitpid(ff->pid, &status, 0) < 0 && errno == EINTR) {}
    if (ff->pid > 0)
        code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    ff->pid = -1;
    if (said)
        *said = tail_lines(ff->errPath, 4);
    unlink(ff->errPath.c_str());
    return code;
}
