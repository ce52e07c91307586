// main() of the desktop program `tabulora`.

#include "shell/application.h"

int main(int argc, char** argv) { return tabulora::ExecuteApplication(argc, argv); }
