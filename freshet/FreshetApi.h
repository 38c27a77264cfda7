#pragma once
// The library is built with hidden symbols; only what carries this mark is visible.
#define FRESHET_API __attribute__((visibility("default")))
