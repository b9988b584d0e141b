/*
 * Downloads an image to a local file whose name is derived from its address. A caller gets the
 * path from localPathForUrl and passes it to start, which sends the request; on completion save
 * checks the body, makes the folder and writes the file, and the result goes to the caller's
 * callback. The same address gives the same path, so a saved image can be found again without a
 * stored table.
 */
#include "PromoDownload.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>

#include "OnlineFetch.h"
#include "WebAddress.h"
#include "kite/Config.h"
#include "kite/FileUtils.h"
#include "kite/Log.h"

namespace {

// FNV-1a: each byte is XORed in, then the hash is multiplied, wrapping modulo 2^64. File names
// depend on it, so a change here would leave images saved earlier under names no longer looked up.
uint64_t fnv1a64(const std::string& text) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// The image's extension, from the last part of the address's path (query
// and fragment cut off), when it is one the decoders know.
std::string extensionOf(const std::string& url) {
  // The query is cut before the dot is searched for: /a/Pic.PNG?v=1.2 gives ".png". For /a.b/pic a
  // slash follows the last dot, so the dot belongs to a folder and the result is ".img".
  std::string path = WebAddress::pathOf(url);
  path = path.substr(0, path.find_first_of("?#"));
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return ".img";
  std::string ext = path.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".png" || ext == ".jpg" || ext == ".jpeg" ? ext : ".img";
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

std::string PromoDownload::localPathForUrl(const std::string& url) {
  // Sixteen hexadecimal digits, zero-padded, plus the closing NUL.
  char name[17];
  std::snprintf(name, sizeof name, "%016" PRIx64, fnv1a64(url));
  return kite::FileUtils::shared().getWritablePath() + kFolder + name + extensionOf(url);
}

size_t PromoDownload::maxBytes() {
  const int cap = kite::Config::shared().getInt(kMaxBytesSetting, kDefaultMaxBytes);
  if (cap > 0) return static_cast<size_t>(cap);
  kite::log("%s = %d is not positive; using %d", kMaxBytesSetting, cap, kDefaultMaxBytes);
  return kDefaultMaxBytes;
}

bool PromoDownload::start(const std::string& url, const std::string& path, Done done) {
  if (!WebAddress::isWeb(url)) {
    kite::log("image \"%s\" not requested: not an http or https address", url.c_str());
    return false;
  }
  kite::RefPtr<kite::HttpRequest> request = kite::create<kite::HttpRequest>();
  if (!request) return false;
  request->setUrl(url);
  request->setRequestType(kite::HttpRequest::Type::Get);
  request->setTag(OnlineFetch::kRequestTag);
  // path and done are captured by value because the completion can run after start has returned
  // and its arguments are gone.
  request->setResponseCallback([path, done](kite::HttpClient*, kite::HttpResponse* response) {
    const bool saved = save(response, path);
    if (done) done(saved);
  });
  kite::HttpClient::getInstance()->send(request.get());
  return true;
}

bool PromoDownload::save(const kite::HttpResponse* response, const std::string& path) {
  if (!OnlineFetch::succeeded(response)) return false;
  const std::vector<char>& body = response->getResponseData();
  const std::string url = response->getHttpRequest() ? response->getHttpRequest()->getUrl() : "";
  // Tested before the folder is made, so a refused body leaves nothing on disk.
  if (body.empty() || body.size() > maxBytes()) {
    kite::log("image \"%s\" not saved: %zu bytes (%s %zu)", url.c_str(), body.size(),
              kMaxBytesSetting, maxBytes());
    return false;
  }
  const kite::FileUtils& files = kite::FileUtils::shared();
  const std::string folder = folderOf(path);
  if (!folder.empty() && !files.createDirectory(folder)) {
    kite::log("image \"%s\" not saved: no folder %s", url.c_str(), folder.c_str());
    return false;
  }
  if (!files.writeBytesToFile(body.data(), body.size(), path)) {
    kite::log("image \"%s\" not saved to %s", url.c_str(), path.c_str());
    return false;
  }
  kite::log("%s", kSavedLine);
  return true;
}
