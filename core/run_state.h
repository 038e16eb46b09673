// The engine's run state: every record that a run changes from one frame to the next, taken and
// put back as a whole (snapshots for seeking, and the page's second run beside the one shown).
//
// What is set up once and never changes while the demo runs (the module image, the prepared
// tables, the drivers, the viewer's settings) is not part of it: a snapshot is put back into an
// engine that has been prepared like the one it was taken from.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "base/state_region.h"

namespace core {

// Every region of every subsystem (core/subsystems.h), in the table's order.
std::span<const base::StateRegion> run_state_regions();

// The bytes of all regions together.
size_t run_state_size();

// A fingerprint of the regions' names, sizes and pointer fields: a stored state is read back only
// into an engine of the same layout.
uint64_t run_state_layout();

// Copies the run state out (run_state_size() bytes) and back in, within this process.
void run_state_save(std::span<std::byte> out);
void run_state_load(std::span<const std::byte> in);

// The same in a form that can leave the process: every pointer field is written as the place it
// points to (which record, asset or table, and how far into it) and read back as that place's
// address here. Export fails, naming the region and the byte, when a declared pointer points
// nowhere it knows or (where addresses are 64 bits) an undeclared word holds an address in the
// engine's data. Import fails, naming the field, when a stored place is none it knows, or the
// state is short; the engine is then left unchanged.
bool run_state_export(std::span<std::byte> out, std::string& error);
bool run_state_import(std::span<const std::byte> in, std::string& error);

}  // namespace core
