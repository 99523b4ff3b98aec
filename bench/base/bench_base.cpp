// The two framework paths every module hits: a log call with logging off, and a named allocation.
#include <benchmark/benchmark.h>

#include "base/base.h"
#include "base/log.h"
#include "base/mem.h"

static void BM_LogOff(benchmark::State &state)
{
    const char *argv[] = {"bench"};
    SYS_BaseInit(nullptr, 1, argv, nullptr);
    for (auto _ : state)
        SYS_DbgPrintfEx(2, "[bench][%s:%d:%s()] value %d\n", SYS_POS, 42);
    SYS_BaseDone();
}
BENCHMARK(BM_LogOff);

static void BM_MemGetFree(benchmark::State &state)
{
    const char *argv[] = {"bench"};
    SYS_BaseInit(nullptr, 1, argv, nullptr);
    size_t size = (size_t)state.range(0);
    for (auto _ : state) {
        void *p = SYS_MemGet(size, "bench block");
        benchmark::DoNotOptimize(p);
        SYS_MemFree(&p);
    }
    SYS_BaseDone();
}
BENCHMARK(BM_MemGetFree)->Arg(64)->Arg(4096);
