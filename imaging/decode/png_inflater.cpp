/*
 * Strips and checks the two-byte zlib header in front of the image data, then hands the deflate
 * stream behind it to a raw inflater chosen by library. Input takes the compressed pieces, Inflate
 * turns them into output, and Finish asks the raw inflater for a last verdict. Faults from any of
 * these leave as a Failure with the decompress text.
 */
#include "imaging/decode/png_inflater.h"

#include <zlib.h>

#include "base/failure.h"
#include "imaging/decode/raw_inflate.h"
#include "imaging/png_messages.h"

namespace velmora::png_decode {

InflateLibrary ProgramInflater() {
#ifdef VELMORA_HAVE_ISAL
  return InflateLibrary::kIsal;
#else
  return InflateLibrary::kZlib;
#endif
}

bool InflaterBuilt(InflateLibrary library) {
#ifdef VELMORA_HAVE_ISAL
  return library == InflateLibrary::kIsal || library == InflateLibrary::kZlib;
#else
  return library == InflateLibrary::kZlib;
#endif
}

namespace {

std::unique_ptr<RawInflate> MakeRawInflate(InflateLibrary library) {
#ifdef VELMORA_HAVE_ISAL
  if (library == InflateLibrary::kIsal) return MakeIsalInflate();
#endif
  (void)library;
  // Without ISA-L in the build, a request for kIsal also ends up here.
  return MakeZlibInflate();
}

}  // namespace

ImageInflater::ImageInflater(InflateLibrary library) : raw_(MakeRawInflate(library)) {}

ImageInflater::~ImageInflater() = default;

void ImageInflater::CheckHeader() const {
  // CMF: method 8 (deflate) with a window of at most 2^15 bytes; FLG: the
  // check bits make the pair a multiple of 31, and no preset dictionary.
  const unsigned cmf = header_[0], flg = header_[1];
  const bool deflate = (cmf & 0x0F) == Z_DEFLATED && (cmf >> 4) <= 7;
  const bool preset_dictionary = (flg & 0x20) != 0;
  // For example 0x78 0x9C passes: 120 * 256 + 156 = 30876 = 31 * 996.
  if (!deflate || (cmf * 256 + flg) % 31 != 0 || preset_dictionary) {
    throw Failure(png_messages::DecompressFailureText(Z_DATA_ERROR));
  }
}

void ImageInflater::ExpectOutput(std::uint64_t bytes) { raw_->ExpectOutput(bytes); }

void ImageInflater::Input(std::span<const std::uint8_t> piece) {
  // A piece may end between the two header bytes, so header_bytes_ carries the count across calls.
  while (header_bytes_ < 2 && !piece.empty()) {
    header_[header_bytes_++] = piece.front();
    piece = piece.subspan(1);
    if (header_bytes_ == 2) CheckHeader();
  }
  raw_->Input(piece);
}

ImageInflater::Result ImageInflater::Inflate(std::span<std::uint8_t> out) {
  if (fault_ != 0) throw Failure(png_messages::DecompressFailureText(fault_));
  Result result;
  if (header_bytes_ < 2) {
    result.needs_input = true;
    return result;
  }
  const RawInflate::Step step = raw_->Inflate(out);
  result.written = step.written;
  result.ended = step.ended;
  result.needs_input = step.needs_input;
  if (step.error != 0) {
    // The bytes before the fault go out first; the next call reports it.
    if (step.written == 0) throw Failure(png_messages::DecompressFailureText(step.error));
    // Kept so that the bytes already written reach the caller; needs_input is cleared because more
    // input cannot help, and the next call throws.
    fault_ = step.error;
    result.needs_input = false;
  }
  return result;
}

void ImageInflater::Finish() {
  const int fault = raw_->Finish();
  if (fault != 0) throw Failure(png_messages::DecompressFailureText(fault));
}

}  // namespace velmora::png_decode
