// The seek snapshots made at build time and compiled in.
#include "host/snapshot_data.h"

extern "C" const std::byte morlavex_snapshots[];
extern "C" const std::byte morlavex_snapshots_end[];

namespace host {

const core::SnapshotStore& compiled_snapshots()
{
    static const core::SnapshotStore store = [] {
        core::SnapshotStore s;
        if (!core::snapshot_store_read({morlavex_snapshots, morlavex_snapshots_end}, s)) s = core::SnapshotStore{};
        return s;
    }();
    return store;
}

}  // namespace host
