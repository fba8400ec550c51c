/*
 * Passes the process arguments to verdalis_main and returns its exit status.
 */
#include "shell/startup.h"

int main(int argc, char** argv) { return verdalis_main(argc, argv); }
