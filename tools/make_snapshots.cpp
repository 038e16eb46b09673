// Build-time generator of the seek snapshots compiled into the demo and the capture tool: runs
// the whole demo at 50 frames a second once and writes the store of its snapshots to a file.
#include <cstdio>
#include <cstdint>
#include <vector>

#include "core/seek.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.bin\n", argv[0]);
        return 2;
    }
    core::SnapshotPass pass;
    const core::SnapshotStore& store = pass.store;
    if (!core::snapshot_pass_extend(pass, INT64_MAX, INT64_MAX, false) || !store.complete) {
        std::fprintf(stderr, "%s: the snapshots could not be taken\n", argv[0]);
        return 1;
    }
    const std::vector<std::byte> bytes = core::snapshot_store_write(store);
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
