// Writes every picture of the show into the directory given as the first argument.
#include "common/fileio.h"
#include "common/text.h"
#include "imagegen.h"

using namespace orvtool;

void saveTga(const std::string &dir, const char *name, const Image &img, bool bottomUp)
{
    if (!writeTga(joinPath(dir, name), img, bottomUp))
        die(std::string("imagegen: cannot write ") + name);
}

int main(int argc, char **argv)
{
    if (argc != 3)
        die("usage: imagegen <outdir> <bold font>");
    std::string dir = argv[1];
    textOpen(argv[2]);
    makePortraits(dir);
    makeGreets(dir);
    makeChrome(dir);
    makeSky(dir);
    makeLogo(dir);
    makeFlare(dir);
    makeDirt(dir);
    return 0;
}
