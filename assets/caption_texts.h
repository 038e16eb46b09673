// The words of the caption strips, strip by strip: what the lettering generator sets in type, and
// what the captions say as text (subtitles of a recording, the page's captions for screen readers).
#pragma once
#include <cstdint>

namespace assets {

inline constexpr const char* caption_texts[] = {
    "MORLAVEX",                            // 0: the opening, over the band
    "a city of stone",                     // 1
    "as an old film recalls it",           // 2
    "the road climbs out of the valley",   // 3: along the panorama
    "past walls older than any name",      // 4
    "to the gates of the upper town",      // 5
    "where the bells are cut in stone",    // 6
    "in the empty squares",                // 7: over the figures
    "the figures turn",                    // 8
    "and turn again",                      // 9
    "the archive of shadows",              // 10: never scheduled
    "stone remembers",                     // 11: the statue's verse
    "what the hand forgets",               // 12
    "and the light returns",               // 13
    "to every face",                       // 14
    "the lamps are lit",                   // 15 to 18: never scheduled
    "the river is slow",                   // 16
    "the night is long",                   // 17
    "the doors stand open",                // 18
    "forms at rest",                       // 19: the solid objects
    "on a plinth of morning",              // 20
    "they turn to the light",              // 21
    "and keep it",                         // 22
    "the city sleeps",                     // 23: the close
    "the hall of records",                 // 24: over the film loop
    "THE END",                             // 25
};
inline constexpr int32_t caption_text_count = static_cast<int32_t>(sizeof caption_texts / sizeof caption_texts[0]);

}  // namespace assets
