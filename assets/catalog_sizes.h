// Catalogue sizes by name, for the build-time generators (which do not link the assets).
#pragma once
#include <cstring>

#define ASSET(name, size, writable) {#name, size},
struct CatalogEntry {
    const char* name;
    long size;
};
inline constexpr CatalogEntry catalog_entries[] = {
#include "assets/catalog.def"
};
#undef ASSET

inline long catalog_size(const char* name)
{
    for (const CatalogEntry& e : catalog_entries)
        if (std::strcmp(e.name, name) == 0) return e.size;
    return -1;
}
