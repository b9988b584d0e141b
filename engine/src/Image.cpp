// Image decoding (libpng's simplified API, libjpeg-turbo) and PNG writing.
#include "kite/Image.h"

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kite/Config.h"
#include "kite/FileUtils.h"
#include "kite/Log.h"

namespace kite {

namespace {

// The length is tested first, so fewer than 8 bytes are never compared.
bool isPng(const unsigned char* d, size_t n) {
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  return n >= 8 && std::memcmp(d, sig, 8) == 0;
}

// Matches the start-of-image marker FF D8 and the FF that opens the next marker.
bool isJpeg(const unsigned char* d, size_t n) {
  return n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF;
}

bool sideOk(long w, long h) {
  return w > 0 && h > 0 && w <= Image::kMaxSide && h <= Image::kMaxSide;
}

// The largest area a decoder accepts. Without a configuration file (tests,
// tools) the default holds without a word; a loaded file that lacks the key
// reports that once.
long long maxDecodedPixels() {
  const Config& config = Config::shared();
  if (!config.isLoaded()) return Image::kDefaultMaxPixels;
  const int v = config.getInt(Image::kMaxPixelsSetting, Image::kDefaultMaxPixels);
  if (v > 0) return v;
  // The fallback is logged on each call, so once for every decode that gets this far.
  log("kite: %s = %d is not positive, using %d", Image::kMaxPixelsSetting, v,
      Image::kDefaultMaxPixels);
  return Image::kDefaultMaxPixels;
}

// The header's size, checked before any pixel is allocated: a few bytes of
// header can declare gigabytes.
bool decodedSizeOk(unsigned long w, unsigned long h, std::string& why) {
  // A value above LONG_MAX would turn negative in the cast; clamping keeps it a large positive
  // side.
  if (!sideOk(static_cast<long>(std::min<unsigned long>(w, LONG_MAX)),
              static_cast<long>(std::min<unsigned long>(h, LONG_MAX)))) {
    why = "bad size " + std::to_string(w) + "x" + std::to_string(h);
    return false;
  }
  const long long cap = maxDecodedPixels();
  // The product needs 64 bits: 50000x50000 is 2,500,000,000, more than a 32-bit int holds.
  if (static_cast<long long>(w) * static_cast<long long>(h) > cap) {
    why = std::to_string(w) + "x" + std::to_string(h) + " is more than " +
          Image::kMaxPixelsSetting + " (" + std::to_string(cap) + ") pixels";
    return false;
  }
  return true;
}

// Decodes into `out`; on failure sets `why`.
bool decodePng(const unsigned char* data, size_t size, int& w, int& h,
               std::vector<unsigned char>& out, std::string& why) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  // Reads only the header, which gives the size to check before the pixel buffer exists.
  if (!png_image_begin_read_from_memory(&image, data, size)) {
    why = image.message;
    return false;
  }
  if (!decodedSizeOk(image.width, image.height, why)) {
    // The begun read holds libpng state that must be released when the read is not finished.
    png_image_free(&image);
    return false;
  }
  // Set after the header read, which stores the file's own format here, and before PNG_IMAGE_SIZE,
  // which depends on it. libpng then converts to four bytes a pixel, so 10x10 needs 400 bytes.
  image.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    why = image.message;
    png_image_free(&image);
    return false;
  }
  w = static_cast<int>(image.width);
  h = static_cast<int>(image.height);
  // Swapped in only on success, so a failed decode leaves out as it was.
  out.swap(pixels);
  return true;
}

// mgr must stay the first member: jpegErrorExit casts libjpeg's pointer to it back to the whole
// struct.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default handler, which ends the process. It must not return, so it saves the
// message and jumps back into decodeJpeg.
void jpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  cinfo->err->format_message(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Drops warnings and trace messages instead of printing them. A file that only draws warnings
// still decodes.
void jpegSilence(j_common_ptr, int) {}

// Only plain C objects live across the setjmp; the pixel buffer is sized
// before any call that can jump.
bool decodeJpeg(const unsigned char* data, size_t size, int& w, int& h,
                std::vector<unsigned char>& out, std::string& why) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpegErrorExit;
  err.mgr.emit_message = jpegSilence;
  err.message[0] = 0;
  // Volatile because it is assigned after setjmp: without that its value would be indeterminate
  // after a longjmp, and the free below could get a wrong pointer. While it is still null, free
  // does nothing.
  unsigned char* volatile row = nullptr;
  // Fatal libjpeg errors in the calls below land here, so it has to be set up before the first of
  // them.
  if (setjmp(err.jump)) {
    why = err.message;
    jpeg_destroy_decompress(&cinfo);
    std::free(row);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  if (!decodedSizeOk(cinfo.image_width, cinfo.image_height, why)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  // Has to be set between reading the header and starting. Greyscale and YCbCr files then also
  // arrive as three bytes a pixel; a colour space that libjpeg cannot convert ends in
  // jpegErrorExit.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  const unsigned width = cinfo.output_width, height = cinfo.output_height;
  // Filling with 255 makes each pixel opaque, as the loop below writes only red, green and blue.
  out.assign(static_cast<size_t>(width) * height * 4, 255);
  row = static_cast<unsigned char*>(std::malloc(width * 3));
  if (!row || cinfo.output_components != 3) {
    why = "cannot convert to RGB";
    jpeg_destroy_decompress(&cinfo);
    std::free(row);
    return false;
  }
  while (cinfo.output_scanline < height) {
    unsigned char* rows[1] = {row};
    // Taken before the read, because jpeg_read_scanlines advances output_scanline.
    const unsigned y = cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, rows, 1);
    unsigned char* dst = out.data() + static_cast<size_t>(y) * width * 4;
    // Widens three bytes to four: pixel 2 is read from row bytes 6 to 8 and goes to dst bytes 8 to
    // 10.
    for (unsigned x = 0; x < width; ++x) {
      dst[x * 4 + 0] = row[x * 3 + 0];
      dst[x * 4 + 1] = row[x * 3 + 1];
      dst[x * 4 + 2] = row[x * 3 + 2];
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::free(row);
  w = static_cast<int>(width);
  h = static_cast<int>(height);
  return true;
}

}  // namespace

Image* Image::create() { return kite::create<Image>(); }

// Returns an autoreleased image, or null after deleting the one that failed to load.
Image* Image::createWithFile(const std::string& name) {
  auto* image = new (std::nothrow) Image();
  if (image && image->initWithFile(name)) {
    image->autorelease();
    return image;
  }
  delete image;
  return nullptr;
}

bool Image::initWithFile(const std::string& name) {
  const std::string path = FileUtils::shared().fullPathForFilename(name);
  if (path.empty()) {
    log("kite: image '%s' not found", name.c_str());
    return false;
  }
  const std::vector<unsigned char> bytes = FileUtils::shared().getDataFromFile(path);
  if (!initWithData(bytes.data(), bytes.size(), path)) return false;
  // Has to follow initWithData, which clears path_.
  path_ = path;
  return true;
}

// Decodes into locals and commits them only at the end, so a failure leaves the previous image
// intact. source is used only in log messages.
bool Image::initWithData(const unsigned char* data, size_t size, const std::string& source) {
  if (!data || size == 0) {
    log("kite: cannot decode image '%s': no data", source.c_str());
    return false;
  }
  int w = 0, h = 0;
  std::vector<unsigned char> pixels;
  std::string why;
  bool ok = false;
  // The leading bytes choose the decoder, not the file name, so a PNG named .jpg still loads.
  if (isPng(data, size))
    ok = decodePng(data, size, w, h, pixels, why);
  else if (isJpeg(data, size))
    ok = decodeJpeg(data, size, w, h, pixels, why);
  else
    why = "neither PNG nor JPEG";
  if (!ok) {
    log("kite: cannot decode image '%s': %s", source.c_str(), why.c_str());
    return false;
  }
  width_ = w;
  height_ = h;
  pixels_.swap(pixels);
  path_.clear();
  return true;
}

// rgba must hold width * height * 4 bytes, rows from the top without padding. They are copied.
bool Image::initWithRawData(const unsigned char* rgba, int width, int height) {
  if (!rgba || !sideOk(width, height)) {
    log("kite: image from raw data: bad input (%dx%d)", width, height);
    return false;
  }
  width_ = width;
  height_ = height;
  pixels_.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
  path_.clear();
  return true;
}

// For rows stored bottom first. After the copy the rows are swapped in place from the outside in:
// with height 5, rows 0 and 4 then 1 and 3 change places, and row 2 stays.
bool Image::initWithBottomUpRows(const unsigned char* rgba, int width, int height) {
  if (!initWithRawData(rgba, width, height)) return false;
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(pixels_.begin() + static_cast<std::ptrdiff_t>(top * rowBytes),
                     pixels_.begin() + static_cast<std::ptrdiff_t>((top + 1) * rowBytes),
                     pixels_.begin() + static_cast<std::ptrdiff_t>(bottom * rowBytes));
  return true;
}

bool Image::initWithSize(int width, int height, const Color4B& fill) {
  if (!sideOk(width, height)) {
    log("kite: image of size %dx%d refused", width, height);
    return false;
  }
  width_ = width;
  height_ = height;
  pixels_.resize(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < pixels_.size(); i += 4) {
    pixels_[i] = fill.r;
    pixels_[i + 1] = fill.g;
    pixels_[i + 2] = fill.b;
    pixels_[i + 3] = fill.a;
  }
  path_.clear();
  return true;
}

// Outside the image the result is transparent black, so callers need no bounds check of their own.
Color4B Image::getPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color4B(0, 0, 0, 0);
  // Four bytes a pixel, row by row: in an image 10 wide, (3, 2) starts at byte (2 * 10 + 3) * 4 =
  // 92.
  const unsigned char* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  return Color4B(p[0], p[1], p[2], p[3]);
}

// Writes outside the image are ignored.
void Image::setPixel(int x, int y, const Color4B& c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  unsigned char* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = c.a;
}

std::vector<unsigned char> Image::encodePng() const {
  if (isEmpty()) {
    log("kite: cannot encode an empty image as PNG");
    return {};
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width_);
  image.height = static_cast<png_uint_32>(height_);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // A first pass with no output buffer only finds the size. The row stride of 0 means tightly
  // packed rows, as pixels_ stores them.
  if (!png_image_write_get_memory_size(image, size, 0, pixels_.data(), 0, nullptr)) {
    log("kite: PNG encoding failed: %s", image.message);
    return {};
  }
  std::vector<unsigned char> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels_.data(), 0, nullptr)) {
    log("kite: PNG encoding failed: %s", image.message);
    return {};
  }
  // The write sets size to the bytes it really produced, so the buffer is trimmed to that.
  out.resize(size);
  return out;
}

bool Image::saveToPng(const std::string& path) const {
  const std::vector<unsigned char> bytes = encodePng();
  // Empty means that encodePng failed and has logged why; no file is written.
  if (bytes.empty()) return false;
  return FileUtils::shared().writeDataToFile(bytes, path);
}

}  // namespace kite
