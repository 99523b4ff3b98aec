// The list of snapshot times: any bytes give a sorted list of valid times or a refusal.
#include "show/offline/snapshot_list.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<int> times;
    int bad = 0;
    int r = SNAPSHOT_ParseList((const char *)data, size, 264000, times, &bad);
    for (size_t i = 0; i < times.size(); i++)
        if (times[i] < 0 || times[i] >= 264000 || (i > 0 && times[i] <= times[i - 1]))
            std::abort();
    if ((r == 0) == times.empty())
        std::abort();
    return 0;
}
