// Program start: locale, toolkit and its settings, the picture directory,
// then the start-up decision. Returns 0 when the main loop ends.
#pragma once

int verdalis_main(int argc, char** argv);
