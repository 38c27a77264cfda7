#pragma once
// Rounds of the image-reader fuzz targets (fuzz/gif_fuzz.cpp, fuzz/tiff_image_fuzz.cpp)
// and their replay tests: the bytes as a file, decoded whole, fitted, sized and typed.
// A picture that comes back must have a size the reader could stand behind.
#include <cstddef>
#include <cstdint>
#include <vector>

void GifFuzzOne(const uint8_t* data, size_t size);
std::vector<std::vector<uint8_t>> GifFuzzSeeds();

void TiffImageFuzzOne(const uint8_t* data, size_t size);
std::vector<std::vector<uint8_t>> TiffImageFuzzSeeds();
