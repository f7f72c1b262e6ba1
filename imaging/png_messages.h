/*
 * Keeps the failure wording in one place for the code that throws Failure. Fixed texts are inline
 * constants, so all sources including the header share one object for each; the two functions at
 * the end build the texts that depend on a zlib code.
 */
#pragma once
// The texts of the PNG image component's failures, word for word.
#include <string>

namespace velmora::png_messages {

// A plain char array, so joining it with + needs a std::string on one side, as kDecompressFailed
// is in DecompressFailureText.
inline constexpr char kCrLf[] = "\r\n";

inline const std::string kNoValidHeader =
    "This operation is not valid because the current image contains no valid header.";
// DecodePng throws it before reading any chunk, while the picture is still empty.
inline const std::string kInvalidSignature =
    "The file being readed is not a valid \"Portable Network Graphics\" image because it "
    "contains an invalid header. This file may be corruped, try obtaining it again.";
inline const std::string kUnexpectedEnd =
    "This \"Portable Network Graphics\" image is invalid because the decoder found an "
    "unexpected end of the file.";
// Serves two cases in DecodePng: a first chunk of another type, and a second IHDR later on.
inline const std::string kIhdrNotFirst =
    "This \"Portable Network Graphics\" image is not supported or it might be invalid.\r\n"
    "(IHDR chunk is not the first)";
// The first half of kIhdrNotFirst, for other "not supported or invalid" cases.
inline const std::string kNotSupported =
    "This \"Portable Network Graphics\" image is not supported or it might be invalid.";
// Only critical chunks that DecodePng does not handle lead here; unknown ancillary ones are
// skipped.
inline const std::string kUnknownCritical =
    "This \"Portable Network Graphics\" image contains an unknown critical part which could "
    "not be decoded.";
inline const std::string kCrcError =
    "This \"Portable Network Graphics\" image is not valid because it contains invalid pieces "
    "of data (crc error)";
inline const std::string kIhdrCorrupted =
    "The \"Portable Network Graphics\" image could not be loaded because one of its main "
    "piece of data (ihdr) might be corrupted";
inline const std::string kSizeExceeded =
    "This \"Portable Network Graphics\" image is not supported because either it's width or "
    "height exceeds the maximum size, which is 65535 pixels length.";
inline const std::string kUnknownCompression =
    "This \"Portable Network Graphics\" image is encoded with an unknown compression scheme "
    "which could not be decoded.";
inline const std::string kUnknownInterlace =
    "This \"Portable Network Graphics\" image uses an unknown interlace scheme which could not "
    "be decoded.";
// Covers a PLTE whose size is not a multiple of 3 or is above 768 bytes, and a tRNS above 256
// bytes. Nine PLTE bytes make three entries; ten are refused.
inline const std::string kInvalidPalette =
    "The \"Portable Network Graphics\" image contains an invalid palette.";
// Thrown when a chunk other than IDAT arrives after image data has begun but before the rows are
// complete, so IDAT chunks may not be split by others until then.
inline const std::string kMissingImageParts =
    "This \"Portable Network Graphics\" image is invalid because it has missing image parts.";
// Followed by CR LF, " Description: " and zlib's reason (see ZlibReason).
inline const std::string kDecompressFailed =
    "Could not decompress the image because it contains invalid compressed data.";
// Meant for an IEND reached before any IDAT; with some data but too few rows, kMissingImageParts
// is thrown instead.
inline const std::string kNoImageData =
    "This \"Portable Network Graphics\" image contains no data.";
inline const std::string kNoSuchPaletteEntry = "There is no such palette entry.";
inline const std::string kOutOfResources =
    "Some operation could not be performed because the system is out of resources. Close some "
    "windows and try again.";
inline const std::string kInvalidImageType =
    "The \"Portable Network Graphics\" could not be created because invalid image type "
    "parameters have being provided.";
// The encoder uses it both for zlib's Z_MEM_ERROR and for a bad_alloc while its Deflater is made.
inline const std::string kOutOfMemory = "メモリが足りません";

// zlib's reason for a failed inflate: "data error (-3)" and the like.
std::string ZlibReason(int zlib_code);
// The whole decompress failure text for a zlib result code.
std::string DecompressFailureText(int zlib_code);

}  // namespace velmora::png_messages
