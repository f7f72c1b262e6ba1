/*
 * Turns zlib result codes into readable reasons and appends them to the general decompress
 * message.
 */
#include "imaging/png_messages.h"

#include <zlib.h>

namespace velmora::png_messages {

std::string ZlibReason(int zlib_code) {
  switch (zlib_code) {
    case Z_VERSION_ERROR:
      return "incompatible version (-6)";
    case Z_BUF_ERROR:
      return "buffer error (-5)";
    case Z_MEM_ERROR:
      return "insufficient memory (-4)";
    case Z_DATA_ERROR:
      return "data error (-3)";
    case Z_STREAM_ERROR:
      return "stream error (-2)";
    case Z_ERRNO:
      return "file error (-1)";
    // Codes without a case of their own share the data error text, so the result is never empty.
    default:
      return "data error (-3)";
  }
}

std::string DecompressFailureText(int zlib_code) {
  return kDecompressFailed + kCrLf + " Description: " + ZlibReason(zlib_code);
}

}  // namespace velmora::png_messages
