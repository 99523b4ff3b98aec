// The tools' pack writer and reader: "QVPK" packs as the framework's file layer reads them. Every
// function throws PackError with a message for the user when a file cannot be read or written or a
// pack is damaged.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/pack_format.h"

namespace orvtool {

struct PackError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One entry to pack: NAME in the pack, its bytes read from PATH (or DATA when PATH is empty);
// compressed unless STORE.
struct PackInput {
    std::string name;
    std::string path;
    bool store = false;
    std::vector<uint8_t> data;
};

// LISTFILE lines "name in pack|path" or "name|path|store"; blank lines and '#' lines skipped.
std::vector<PackInput> packReadList(const std::string &listfile);
// Every regular file below DIR under its relative path, in byte order of the names.
std::vector<PackInput> packReadTree(const std::string &dir);
// Writes PACK from ITEMS in their order (names matching a STORE_GLOBS pattern stored); the same
// input gives the same bytes. Written beside PACK and renamed, so a failure leaves no half pack.
void packCreate(const std::string &pack, std::vector<PackInput> items, const std::vector<std::string> &store_globs);

struct PackEntry {
    pkRecord rec;
    std::string name;
};

struct PackFile {
    std::vector<uint8_t> bytes;
    std::vector<PackEntry> entries;
};

PackFile packLoad(const std::string &path);
// The entry's bytes, unpacked.
std::vector<uint8_t> packEntryData(const PackFile &p, const PackEntry &e);

}  // namespace orvtool
