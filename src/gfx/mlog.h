#pragma once
// Indented log lines of the render-target family.
#include <cstdint>
#include <string>

void MLOGLEVELINC();
void MLOGLEVELDEC();
std::string FILL(char C, int LENGTH);
void MLOGINFO(const std::string &STR);
void MLOGERROR(const std::string &STR);
std::string MINTTOSTR(int16_t INT);
std::string MBOOLTOSTR(bool BOOL);
// Name of a GL enumerant by its low 16 bits, or those bits as a signed decimal.
std::string MCONSTTOSTR(int32_t INT);
