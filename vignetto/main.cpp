/*
 * Adopts the environment's locale, then returns the program's exit code.
 */
#include <clocale>

#include "vignetto/VignettoProgram.h"

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    return VignettoProgram::Main(argc, argv);
}
