#include "converters/pixport.h"

int main(int argc, char** argv) { return converters::run_pixport(argc, argv); }
