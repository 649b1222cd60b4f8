// Entry point of the engine: no arguments; everything comes from
// input_file_path.txt in the working directory and the deck it names.
#include "engine/Driver.h"

int main() { return RunEngineDriver(); }
