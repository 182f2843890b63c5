// StandinDecoderUnavailable.cpp: the decoder side of the miniaudio stand-in
// for builds without libsndfile (the Windows cross build without a real
// miniaudio.h). Nothing can be decoded there, and this says so: every open
// fails, so loading music reports failure instead of pretending to play.
#include "StandinDecoder.h"

namespace miniaudio_standin {

ma_result OpenFileStream(const char* /*path*/, std::unique_ptr<DecodeStream>& stream) {
    stream.reset();
    return MA_NOT_IMPLEMENTED;
}

ma_result OpenMemoryStream(const void* /*data*/, std::size_t /*size*/, std::unique_ptr<DecodeStream>& stream) {
    stream.reset();
    return MA_NOT_IMPLEMENTED;
}

}  // namespace miniaudio_standin
