// window_pixel WINDOW X Y: prints the colour of one pixel of an X window as rrggbb, for scripts that
// look at what a program shows. Status 1 when the display or the window cannot be read.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 4)
        return std::fprintf(stderr, "usage: window_pixel WINDOW X Y\n"), 2;
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return 1;
    const Window w = std::strtoul(argv[1], nullptr, 0);
    XImage *img = XGetImage(d, w, std::atoi(argv[2]), std::atoi(argv[3]), 1, 1, AllPlanes, ZPixmap);
    if (!img)
        return XCloseDisplay(d), 1;
    std::printf("%06lx\n", XGetPixel(img, 0, 0) & 0xffffff);
    XDestroyImage(img);
    XCloseDisplay(d);
    return 0;
}
