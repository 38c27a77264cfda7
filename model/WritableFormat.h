#pragma once
// Whether a copy carrying a position can be written for a format: the still images and
// raw files whose writers exist. Movies and everything else are passed over.
bool IsWritableFormat(int formatId);
