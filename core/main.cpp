// The demo's entry point; command-line arguments are ignored.
#include "core/demo.h"

int main() { return core::demo_main(); }
