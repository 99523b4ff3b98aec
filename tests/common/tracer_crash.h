// The leak checker's own tracer sometimes crashes at a process's exit, with threads of the GL driver
// still parked. That is no finding about the process, so tests make such a run again (a real leak
// would show on every run).
#pragma once

#include <string>

inline bool tracer_crashed(const std::string &output)
{
    return output.find("Tracer caught signal") != std::string::npos &&
           output.find("LeakSanitizer has encountered a fatal error") != std::string::npos;
}
