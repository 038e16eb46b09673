// Builds the demo's music module from the score text and the synthesised instruments:
//   gen_music OUTDIR SCORE     writes OUTDIR/module_data.bin, exactly the catalogue's size.
// The atmosphere pad takes whatever bytes the other instruments leave, so the module fills its size.
#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "assets/catalog_sizes.h"
#include "assets/gen/music/instruments.h"
#include "assets/gen/music/module_writer.h"
#include "assets/gen/music/score.h"

int main(int argc, char** argv)
{
    using namespace music;
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen_music OUTDIR SCORE\n");
        return 2;
    }
    // The whole score file is read into one string before parsing.
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::perror(argv[2]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    Score score;
    try {
        // A parse error is printed and ends the run with status 1.
        score = parse_score(text.str(), argv[2]);
    } catch (const ScoreError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }

    std::vector<Sample> bank = instrument_bank();
    std::map<std::string, const Sample*> by_id;
    // These pointers point into bank, which is neither resized nor destroyed while slots are in
    // use.
    for (const Sample& s : bank) by_id[s.id] = &s;

    // Sample numbers run 1..31, so index 0 stays null, as does any slot whose id is empty.
    std::array<const Sample*, 32> slots{};
    std::map<std::string, int> taken;
    int fill_slot = 0;
    // used starts at the header size and grows by each placed sample's data, so the bytes left for
    // the pad are known.
    size_t used = module_header_size(score);
    for (int n = 1; n <= 31; ++n) {
        const SampleSlot& slot = score.slots[static_cast<size_t>(n)];
        if (slot.id.empty()) continue;
        // An instrument may occupy only one slot; a duplicate reports the earlier sample number.
        if (taken.count(slot.id)) {
            std::fprintf(stderr, "%s:%d: instrument %s already in sample %02d\n", argv[2], slot.line, slot.id.c_str(),
                         taken[slot.id]);
            return 1;
        }
        taken[slot.id] = n;
        // The pad's size is not known yet, so its slot is only remembered here.
        if (slot.id == fill_instrument) {
            fill_slot = n;
            continue;
        }
        auto it = by_id.find(slot.id);
        if (it == by_id.end()) {
            std::fprintf(stderr, "%s:%d: no instrument called %s\n", argv[2], slot.line, slot.id.c_str());
            return 1;
        }
        slots[static_cast<size_t>(n)] = it->second;
        used += it->second->data.size();
    }

    const long target = catalog_size("module_data");
    long left = target - static_cast<long>(used);
    Sample fill;
    if (fill_slot) {
        // The remainder must be even and lie in 20000..131070; for example, 50001 bytes left is
        // rejected as odd.
        if (left < 20000 || left > 131070 || left % 2) {
            std::fprintf(stderr, "gen_music: %ld bytes left for the %s pad (needs an even 20000..131070)\n", left,
                         fill_instrument);
            return 1;
        }
        // fill lives until the end of main, so the pointer stored in slots stays valid through
        // write_module.
        fill = air_pad(static_cast<int>(left));
        slots[static_cast<size_t>(fill_slot)] = &fill;
    }

    std::vector<uint8_t> image;
    try {
        image = write_module(score, slots);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gen_music: %s\n", e.what());
        return 1;
    }
    // The written module must match the catalogue size exactly.
    if (static_cast<long>(image.size()) != target) {
        std::fprintf(stderr, "gen_music: module is %zu bytes, the catalogue wants %ld\n", image.size(), target);
        return 1;
    }
    std::string path = std::string(argv[1]) + "/module_data.bin";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        return 1;
    }
    bool ok = std::fwrite(image.data(), 1, image.size(), f) == image.size();
    // A failing fclose also counts as an error, and the file is closed even if fwrite fell short.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        std::perror(path.c_str());
        return 1;
    }
    return 0;
}
