#include "cli/converter.h"

int main(int argc, char** argv) { return tessaline::cli::Run(argc, argv); }
