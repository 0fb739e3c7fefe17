#include "converters/quantix.h"

int main(int argc, char** argv) { return converters::run_quantix(argc, argv); }
