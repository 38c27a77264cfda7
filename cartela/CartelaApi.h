#pragma once

// The library is built with hidden symbols; what the main program reaches (the factory
// and the interfaces whose type information both sides share) is marked visible here.
#define CARTELA_API __attribute__((visibility("default")))
