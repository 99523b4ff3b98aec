// A tiny plug-in: it reaches the framework only through the lookup handed to dllInit.
typedef void *(*getproc_t)(const char *);
typedef void (*set_error_t)(int);

static set_error_t set_error;
static int init_calls;

extern "C" __attribute__((visibility("default"))) void dllInit(getproc_t getproc)
{
    init_calls++;
    set_error = (set_error_t)getproc("errSetLastError");
}

// Sets the framework's last error to code through the looked-up function; returns how often dllInit ran.
extern "C" __attribute__((visibility("default"))) int module_touch(int code)
{
    if (set_error)
        set_error(code);
    return init_calls;
}
