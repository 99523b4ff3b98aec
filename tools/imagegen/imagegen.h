// One function per picture family; each writes its files into dir and dies on a write error.
#pragma once
#include <string>

#include "common/image.h"

void makePortraits(const std::string &dir);
void makeGreets(const std::string &dir);
void makeChrome(const std::string &dir);
void makeSky(const std::string &dir);
void makeLogo(const std::string &dir);
void makeFlare(const std::string &dir);
void makeDirt(const std::string &dir);

void saveTga(const std::string &dir, const char *name, const orvtool::Image &img, bool bottomUp);
