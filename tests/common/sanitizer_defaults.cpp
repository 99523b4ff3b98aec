// Defaults of every sanitized program of the tree; ASAN_OPTIONS still overrides them.
//
// The address sanitizer's __tls_get_addr interceptor takes a dynamic TLS block that starts 16 bytes
// into a page for one with the header of glibc before 2.25, and reads the two words before it as the
// block's range. Today those words are the allocator's own chunk header, so at exit the leak checker
// scans a range made of them and its tracer dies ("Tracer caught signal 11"). Where the GL driver's
// blocks land depends on the libraries and the machine: the same run crashes every time on one machine
// and never on another. Without the interception a dynamic TLS block is an ordinary heap block, reached
// from its thread's block vector, and is scanned as such.
extern "C" __attribute__((visibility("default"), used)) const char *__asan_default_options(void)
{
    return "intercept_tls_get_addr=0";
}
