// PromoDownload: one promotional image downloaded into a file of the
// writable directory. Only http and https addresses are requested; the
// complete body of a 2xx reply, within the size cap, is written through a
// temporary file and a rename, so a file is either the whole image or not
// there. The local names of the games document's images come from a hash
// of the whole address, never from its text, so no address can name a file
// outside the folder. Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "kite/Http.h"

class PromoDownload {
 public:
  // Images larger than this are refused (configuration file).
  static constexpr const char* kMaxBytesSetting = "studio.maxImageBytes";
  static constexpr int kDefaultMaxBytes = 4 * 1024 * 1024;
  // The folder of the writable directory that holds the games' images.
  static constexpr const char* kFolder = "promo/";
  static constexpr const char* kSavedLine = "image saved";

  // Runs after every completion; saved tells whether path holds the image.
  using Done = std::function<void(bool saved)>;

  PromoDownload() = delete;

  // <writable>promo/<16 hex digits of a 64-bit FNV-1a hash of the address>
  // and ".png", ".jpg" or ".jpeg" when the address's file name ends so,
  // else ".img". Distinct addresses get distinct names (up to the hash).
  static std::string localPathForUrl(const std::string& url);

  // Requests url with the tag "GET" when it is an http or https address;
  // false (logged) otherwise. A complete write of the reply to path logs
  // "image saved" before done(true) runs.
  static bool start(const std::string& url, const std::string& path, Done done);

  // The completion's work: the shared completion lines, the size cap, an
  // empty body refused, the folder made, the atomic write. True when path
  // now holds the body.
  static bool save(const kite::HttpResponse* response, const std::string& path);

  static size_t maxBytes();
};
