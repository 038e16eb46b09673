// Build-time generator of the seek snapshots compiled into the demo and the capture tool: runs
// the whole demo at 50 frames a second once and writes the store of its snapshots to a file, and
// beside it the music position of every frame (16-bit little-endian words), which the browser
// build compiles in: the page makes its snapshots itself, but knows every scene's time at once.
#include <cstdio>
#include <cstdint>
#include <vector>

#include "core/seek.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SNAPSHOTS.bin POSITIONS.bin\n", argv[0]);
        return 2;
    }
    core::SnapshotPass pass;
    const core::SnapshotStore& store = pass.store;
    if (!core::snapshot_pass_extend(pass, INT64_MAX, INT64_MAX, false) || !store.complete) {
        std::fprintf(stderr, "%s: the snapshots could not be taken\n", argv[0]);
        return 1;
    }
    const std::vector<std::byte> bytes = core::snapshot_store_write(store);
    const auto write = [](const char* path, const void* data, size_t size) {
        std::FILE* f = std::fopen(path, "wb");
        if (f && std::fwrite(data, 1, size, f) == size && std::fclose(f) == 0) return true;
        std::perror(path);
        return false;
    };
    const bool ok = write(argv[1], bytes.data(), bytes.size()) &&
                    write(argv[2], store.positions.data(), store.positions.size() * sizeof(int16_t));
    return ok ? 0 : 1;
}
