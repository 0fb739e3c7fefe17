/*
 * Passes the command line to installer_main and returns its exit status.
 */
#include "installer/installer_flow.h"

int main(int argc, char** argv) { return installer::installer_main(argc, argv); }
