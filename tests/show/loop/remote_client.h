// A test's client of the remote control: connected to 127.0.0.1, with reads and writes that give up
// after `timeout` seconds so a failing test cannot hang. The tests add their own ways of reading.
#pragma once

#include <sys/socket.h>
#include <sys/time.h>

#include <string>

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
};
