// Lznt1BaselineEncoder.h: the earlier LZNT1 encoder, for the benchmark's
// side-by-side run only (the product uses Lznt1Compress).
#pragma once

#include "core/Lznt1.h"

// Same contract as Lznt1Compress: a fresh stream of 4096-byte chunks.
void Lznt1CompressBaseline(ByteSpan input, ByteVector& stream);
