/*
 * Checks the configured host, identifier and size cap, sends GET requests to that host, and
 * decides whether a returned document is stored. A request goes through send, which builds the
 * address from host; its completion is meant for acceptDocument, or for succeeded alone when the
 * body is no document. The settings are read again on each call, so nothing is cached here.
 */
#include "OnlineFetch.h"

#include <cctype>

#include "OnlineDocument.h"
#include "QFHelper.h"
#include "WebAddress.h"
#include "kite/Config.h"
#include "kite/Log.h"
#include "kite/Settings.h"

namespace {

bool isIdentifier(const std::string& id) {
  if (id.size() != 8) return false;
  // The cast keeps a byte above 127 from reaching isxdigit as a negative number, which is
  // undefined.
  for (char c : id)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

// Trailing slashes go first because send appends the path directly; a setting made only of slashes
// ends up empty and is reported as not set. A '?' or '#' is refused, since the appended path would
// land in the query or fragment.
std::string OnlineFetch::host(std::string* why) {
  std::string host = kite::Config::shared().getString(kHostSetting, "");
  while (!host.empty() && host.back() == '/') host.pop_back();
  std::string problem;
  if (host.empty())
    problem = std::string(kHostSetting) + " is not set";
  else if (!WebAddress::isWeb(host) || host.find_first_of("?#") != std::string::npos)
    problem = std::string(kHostSetting) + " \"" + host + "\" is not an http or https host";
  if (problem.empty()) return host;
  if (why) *why = problem;
  return "";
}

std::string OnlineFetch::expectedId() {
  const std::string id = kite::Config::shared().getString(kIdSetting, kDefaultId);
  if (isIdentifier(id)) return id;
  kite::log("%s \"%s\" is not 8 hexadecimal digits; using the built-in identifier", kIdSetting,
            id.c_str());
  return kDefaultId;
}

size_t OnlineFetch::maxDocumentBytes() {
  const int cap = kite::Config::shared().getInt(kMaxDocumentBytesSetting, kDefaultMaxDocumentBytes);
  // The sign is tested before the cast, as a negative cap would turn into a huge size_t and lift
  // the limit.
  if (cap > 0) return static_cast<size_t>(cap);
  kite::log("%s = %d is not positive; using %d", kMaxDocumentBytesSetting, cap,
            kDefaultMaxDocumentBytes);
  return kDefaultMaxDocumentBytes;
}

// True means only that the request was handed to the client; the outcome arrives through done. On
// false, done is not called.
bool OnlineFetch::send(const std::string& path, const std::string& what,
                       kite::HttpRequest::Callback done) {
  std::string why;
  const std::string base = host(&why);
  if (base.empty()) {
    kite::log("%s not requested: %s", what.c_str(), why.c_str());
    return false;
  }
  kite::RefPtr<kite::HttpRequest> request = kite::create<kite::HttpRequest>();
  if (!request) return false;
  request->setUrl(base + path);
  request->setRequestType(kite::HttpRequest::Type::Get);
  request->setResponseCallback(std::move(done));
  request->setTag(kRequestTag);
  kite::log("%s requested from %s", what.c_str(), request->getUrl().c_str());
  kite::HttpClient::getInstance()->send(request.get());
  return true;
}

bool OnlineFetch::succeeded(const kite::HttpResponse* response) {
  if (!response) return false;
  const kite::HttpRequest* request = response->getHttpRequest();
  if (request && !request->getTag().empty()) kite::log("%s completed", request->getTag().c_str());
  if (response->isSucceed()) return true;
  kite::log("response failed");
  kite::log("error buffer: %s", response->getErrorBuffer());
  return false;
}

bool OnlineFetch::acceptDocument(const kite::HttpResponse* response) {
  if (!succeeded(response)) return false;
  const std::vector<char>& data = response->getResponseData();
  kite::log("size: %d", static_cast<int>(data.size()));
  const size_t cap = maxDocumentBytes();
  // The cap itself still passes: with 65536, a body of 65536 bytes goes on and one of 65537 is
  // refused before it is copied or logged.
  if (data.size() > cap) {
    kite::log("online document of %zu bytes refused: over %s (%zu)", data.size(),
              kMaxDocumentBytesSetting, cap);
    return false;
  }
  const std::string body(data.begin(), data.end());
  kite::log("%s", body.c_str());
  kite::log("DONE\n\n");
  // The identifier test stands before the write, so a refused document leaves the previously
  // stored text in place.
  if (!OnlineDocument::hasId(body, expectedId())) return false;
  kite::Settings::shared().setStringForKey(QFHelper::kOnlineParamKey, body);
  return true;
}
