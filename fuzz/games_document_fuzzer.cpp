// Feeds arbitrary bytes to the readers of the online documents as one games
// document: the identifier test, the walk with both image members, the
// promotion switch and the pick's candidates; every address the walk would
// download goes through the address test and the local-name derivation,
// whose result must stay a hashed name inside the image folder.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "OnlineDocument.h"
#include "PromoDownload.h"
#include "WebAddress.h"
#include "kite/FileUtils.h"
#include "kite/Log.h"

namespace {

// <writable>promo/ + 16 hex digits + a known extension, and nothing else.
void checkLocalName(const std::string& url) {
  const std::string path = PromoDownload::localPathForUrl(url);
  const std::string prefix = kite::FileUtils::shared().getWritablePath() + PromoDownload::kFolder;
  if (path.compare(0, prefix.size(), prefix) != 0) std::abort();
  const std::string name = path.substr(prefix.size());
  if (name.size() < 20 || name.find('/') != std::string::npos) std::abort();
  for (size_t i = 0; i < 16; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(name[i]))) std::abort();
  const std::string ext = name.substr(16);
  if (ext != ".png" && ext != ".jpg" && ext != ".jpeg" && ext != ".img") std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    kite::setLogSink([](const kite::LogLine&) {});
    // Only names are made here; nothing is written.
    kite::FileUtils::shared().setWritablePath("/fuzz-writable/");
    return true;
  }();
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  size_t checksum = OnlineDocument::hasId(text, "5d3e9a71") ? 1 : 0;
  const std::string plain = OnlineDocument::kImageMember;
  for (const std::string& member : {plain, plain + OnlineDocument::kChineseSuffix}) {
    const OnlineDocument::Walk walk = OnlineDocument::walk(text, member, "ebwy");
    for (const OnlineDocument::Step& step : walk.steps) {
      checksum += step.info.size();
      if (step.kind != OnlineDocument::Step::Kind::Download) continue;
      if (step.image.empty()) std::abort();
      checksum += WebAddress::isWeb(step.image) ? 1 : 0;
      checkLocalName(step.image);
    }
    for (const OnlineDocument::Candidate& c : OnlineDocument::candidates(text, member, "ebwy"))
      checksum += c.weight + c.link.size();
  }
  checksum += OnlineDocument::promotionOn(text, "ebwy") ? 1 : 0;
  return checksum == 0xFFFFFFFF ? 1 : 0;
}
