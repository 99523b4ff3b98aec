// A library with a dynamic TLS block of its own, for tls_probe.
extern "C" {
__thread char tls_probe_var[16];

char *tls_probe_block(void)
{
    return tls_probe_var;
}
}
