// A sanitized program whose dynamic TLS block starts 16 bytes into a page: the layout in which the
// sanitizer's old-glibc guess takes the allocator's chunk header for the block's range. The leak check
// at its exit must still end cleanly. Exit 77: the layout could not be made here.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Reachable to the leak checker; a TLS block of 16 bytes comes from the same size class.
void *fill[4096];

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    void *lib = dlopen(argv[1], RTLD_NOW);
    if (!lib) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    auto block = reinterpret_cast<char *(*)(void)>(dlsym(lib, "tls_probe_block"));
    if (!block)
        return 2;
    // Blocks of the class come one after another: fill it until the next one starts 16 bytes into a page.
    for (void *&f : fill) {
        f = std::malloc(16);
        if ((reinterpret_cast<uintptr_t>(f) + 32) % 4096 == 16)
            break;
    }
    char *tls = block();  // the first use allocates the block
    tls[0] = 1;
    if (reinterpret_cast<uintptr_t>(tls) % 4096 != 16) {
        std::printf("layout not reached: the block is at %p\n", static_cast<void *>(tls));
        return 77;
    }
    return 0;
}
