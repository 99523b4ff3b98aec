// Whole-file reading and writing for the content tools.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace orvtool {

bool writeFile(const std::string &path, const void *data, size_t size);
bool readFile(const std::string &path, std::vector<uint8_t> &out);
// Prints "name: message" to stderr and exits with code 1.
[[noreturn]] void die(const std::string &what);
std::string joinPath(const std::string &dir, const std::string &name);

}  // namespace orvtool
