// Entry point of talvera. The program's work lives in app/program.h so that tests can drive it.
#include "app/program.h"

int main(int argc, char** argv) { return talvera_main(argc, argv); }
