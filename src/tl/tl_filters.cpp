// The filter table, in detection order: targa has no magic number, so it comes after the
// formats that do.
#include "tl/tl_int.h"

tx_register_t tx_modules[9] = {
    {TXBMP, "Orvelle's BMP input filter", "Windows bitmap (BMP)", bmpType, bmpRead, nullptr},
    {TXPNG, "Orvelle's PNG filter", "Portable Network Graphics format (PNG)", pngType, pngRead, pngWrite},
    {TXTGA, "Orvelle's TGA filter", "Targa (TGA)", tgaType, tgaRead, tgaWrite},
    {TXJPEG, "Orvelle's JPEG filter", "JPEG format (JPG)", jpegType, jpegRead, jpegWrite},
    {TXDDS, "Orvelle's DDS input filter", "Windows DirectDrawSurface (DDS)", ddsType, ddsRead, nullptr},
    {TXDDZ, "Orvelle's KRV filter", "Z packed DDS (KRV)", ddzType, ddzRead, ddzWrite},
    {TXPPM, "Orvelle's PNM filter", "Portable Pixmap (PNM)", pnmType, pnmRead, pnmWrite},
    {TXDICOM, "Orvelle's DICOM input filter", "Digital Imaging and Communications in Medicine (DICOM)", dicomType,
     read_img, nullptr},
    {0, nullptr, nullptr, nullptr, nullptr, nullptr},
};
