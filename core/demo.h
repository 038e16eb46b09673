// The demo program: start-up with a window and sound, the main loop, shutdown.
#pragma once
#include <cstdio>

namespace core {

// Pushes "2" and a newline back onto a stream, ahead of anything waiting there,
// so the audio-mode question is answered with mode 2 whatever the user typed.
void push_audio_answer(std::FILE* stream);

// The whole program: start-up, main loop, shutdown and the exec of the menu program.
int demo_main();

}  // namespace core
