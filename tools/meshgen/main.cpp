// Writes the show's meshes into the directory given as the only argument.
#include <cstdio>
#include <string>

#include "common/fileio.h"
#include "meshgen.h"

using namespace orvtool;

// Sampling runs every frame into a 500 000 point buffer; refuse meshes that would not fit.
static void checkSamples(const char *name, Mesh m, float density)
{
    centerGeometry(m.v.data(), m.vertices());
    uint64_t n = countSurfaceSamples(m, density);
    if (n > 500000)
        die(std::string("meshgen: ") + name + " gives too many samples: " + std::to_string(n));
}

static void write(const std::string &dir, const char *name, const Mesh &m)
{
    if (!writeMesh(dir, name, m))
        die(std::string("meshgen: cannot write ") + name + " into " + dir);
}

int main(int argc, char **argv)
{
    if (argc != 2)
        die("usage: meshgen <outdir>");
    std::string dir = argv[1];
    Mesh skull = makeSkull();
    checkSamples("skull", skull, 60);
    write(dir, "0000_Box01", skull);
    Mesh knot = makeTorusKnot();
    checkSamples("knot", knot, 30);
    checkSamples("knot", knot, 32);
    write(dir, "0000_Torus Knot001", knot);
    write(dir, "0001_Box001", makeDetailedBox());
    return 0;
}
