// The table of every embedded asset, for tools and checks.
#include "assets/catalog.h"

#include <cstring>

namespace assets {

#define ASSET(name, size, writable) {#name, name, size, writable != 0},
const AssetInfo asset_table[asset_count] = {
#include "assets/catalog.def"
};
#undef ASSET

const AssetInfo* find_asset(const char* name)
{
    for (const AssetInfo& a : asset_table)
        if (std::strcmp(a.name, name) == 0) return &a;
    return nullptr;
}

}  // namespace assets
