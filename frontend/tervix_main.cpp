/*
 * Program entry: the exit status is whatever tervix_main returns.
 */
#include "frontend/program_start.h"

int main(int argc, char** argv) { return frontend::tervix_main(argc, argv); }
