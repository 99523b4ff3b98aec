// Ogg Vorbis stream reader over the framework file layer: interleaved 16-bit little-endian PCM.
// Sizes and positions count bytes of that PCM (samples x channels x 2).
#pragma once

#include <cstdint>

struct SYS_File_t;
struct OggVorbis_File;

struct Vorbis_t {
    SYS_File_t *f;
    OggVorbis_File *vf;
    uint32_t size;
    int32_t channels;
    int32_t rate;
};

Vorbis_t *Vorbis_Open(const char *name);
// The whole stream from the current position in a new framework block of `size` bytes.
char *Vorbis_ReadAll(Vorbis_t *vf);
// The same into BUF of at least `size` bytes; the bytes decoded (the rest of BUF is left alone).
uint32_t Vorbis_ReadInto(Vorbis_t *vf, char *buf);
int Vorbis_Read(Vorbis_t *vf, char *buffer, int size);
void Vorbis_Close(Vorbis_t *vf);
uint32_t Vorbis_Size(Vorbis_t *vf);
uint64_t Vorbis_Pos(Vorbis_t *vf);
double Vorbis_TimePos(Vorbis_t *vf);
int Vorbis_SetPos(Vorbis_t *vf, int pos);
int Vorbis_SetTimePos(Vorbis_t *vf, int pos);
