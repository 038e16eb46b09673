// The compiled-in content: one statically allocated array per asset, under its catalogue name.
#pragma once
#include <cstddef>
#include <cstdint>

namespace assets {

// The bytes are embedded by embed.S; the two writable assets are converted in place at start-up.
#define ASSET_DECL_0(name, size) extern const uint8_t name[size];
#define ASSET_DECL_1(name, size) extern uint8_t name[size];
#define ASSET(name, size, writable) ASSET_DECL_##writable(name, size)
extern "C" {
#include "assets/catalog.def"
}
#undef ASSET

#define ASSET(name, size, writable) constexpr std::size_t name##_size = size;
#include "assets/catalog.def"
#undef ASSET
#undef ASSET_DECL_0
#undef ASSET_DECL_1

struct AssetInfo {
    const char* name;
    const uint8_t* data;
    std::size_t size;
    bool writable;
};

// Every asset in catalogue order, for the tools that list, export or check them.
#define ASSET(name, size, writable) 1 +
constexpr std::size_t asset_count = (
#include "assets/catalog.def"
    0);
#undef ASSET
extern const AssetInfo asset_table[asset_count];

const AssetInfo* find_asset(const char* name);

}  // namespace assets
