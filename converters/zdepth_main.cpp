/*
 * Program entry point; it hands the command line to run_zdepth.
 */
#include "converters/zdepth.h"

int main(int argc, char** argv) { return converters::run_zdepth(argc, argv); }
