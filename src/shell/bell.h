// The display's bell. Every beep of the program goes through vdl_bell(), so
// tests can count them.
#pragma once

// Sounds the bell of the default display once.
void vdl_bell();
// Bells sounded since the program started.
long vdl_bell_count();
