#pragma once
// The library is built with hidden symbols; only what carries this mark is visible.
#define WIRELANE_API __attribute__((visibility("default")))
