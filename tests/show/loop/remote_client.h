// A test's client of the remote control: connected to 127.0.0.1, with reads and writes that give up
// after `timeout` seconds so a failing test cannot hang; and the wait for a started show's port.
#pragma once

#include <sys/socket.h>
#include <sys/time.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "read_file.h"

#include "base/mem.h"
#include "base/socket.h"

struct RemoteClient {
    SYS_Socket_t s{};
    bool ok = false;
    RemoteClient(int port, int timeout)
    {
        ok = SYS_SocketNew(&s, "127.0.0.1", port) == 0 && SYS_SocketConnect(&s) == 0;
        timeval tv = {timeout, 0};
        if (ok) {
            setsockopt(s.id, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            setsockopt(s.id, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        }
    }
    ~RemoteClient()
    {
        if (s.id >= 0)
            SYS_SocketClose(&s);
        SYS_MemFree(&s.host);
    }
    RemoteClient(const RemoteClient &) = delete;
    RemoteClient &operator=(const RemoteClient &) = delete;
    bool send(const std::string &text) { return SYS_SocketSend(&s, text.data(), (int)text.size()) == 0; }
    // One answer line without its line end.
    std::string line()
    {
        char buf[1400];
        if (SYS_SocketFGets(&s, buf, sizeof buf) != 0)
            return "(no answer)";
        std::string l = buf;
        if (!l.empty() && l.back() == '\n')
            l.pop_back();
        return l;
    }
    std::string ask(const std::string &command) { return send(command + "\n") ? line() : "(not sent)"; }
};

// The port a show started with "-listen 0" prints to its standard output, read from the file OUT every
// 50 ms for at most TRIES times; 0 when it never appeared.
inline int RemoteListeningPort(const std::string &out, int tries)
{
    const std::string marker = "remote: listening on 127.0.0.1:";
    for (int i = 0; i < tries; i++) {
        const std::string o = ReadFile(out);
        const size_t at = o.find(marker);
        if (at != std::string::npos)
            return std::atoi(o.c_str() + at + marker.size());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}
