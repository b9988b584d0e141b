// Shared set-up of the studio tests: a harness with the resources under
// "publish" (as the launch step sets the search paths), and a fresh
// QFHelper for each test, since it is a process-wide singleton.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Harness.h"
#include "QFHelper.h"
#include "kite/FileUtils.h"
#include "kite/Platform.h"

namespace studio_test {

struct StudioEnv {
  explicit StudioEnv(testing_support::HarnessOptions options = testing_support::HarnessOptions())
      : h(options) {
    QFHelper::resetForTesting();
    kite::FileUtils::shared().addSearchPath("publish");
  }
  ~StudioEnv() { QFHelper::resetForTesting(); }

  testing_support::Harness h;
};

using Language = kite::LanguageType;

inline testing_support::HarnessOptions onTarget(int targetOs,
                                                Language language = Language::English) {
  testing_support::HarnessOptions options;
  options.targetOs = targetOs;
  options.language = static_cast<int>(language);
  return options;
}

constexpr int kAndroid = static_cast<int>(kite::TargetPlatform::Android);
constexpr int kLinux = static_cast<int>(kite::TargetPlatform::Linux);

// Where the fixtures of the translations and the level list go.
const std::string kStringsPath = std::string("publish/") + QFHelper::kStringsFile;
const std::string kLevelsPath = std::string("publish/") + QFHelper::kLevelsFile;

inline std::string plist(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body +
         "\n</plist>\n";
}

// One translation entry: key and (code, text) pairs. An entry made with an
// empty key has no "key" member at all.
struct Translation {
  std::string key;
  std::vector<std::pair<std::string, std::string>> texts;
};

inline std::string stringsPlist(const std::vector<Translation>& entries) {
  std::string body = "<dict><key>translations</key><array>";
  for (const Translation& t : entries) {
    body += "<dict>";
    if (!t.key.empty()) body += "<key>key</key><string>" + t.key + "</string>";
    body += "<key>translations</key><dict>";
    for (const auto& text : t.texts)
      body += "<key>" + text.first + "</key><string>" + text.second + "</string>";
    body += "</dict></dict>";
  }
  return plist(body + "</array></dict>");
}

inline std::string levelsPlist(const std::vector<std::string>& entries) {
  std::string body = "<array>";
  for (const std::string& e : entries) body += "<string>" + e + "</string>";
  return plist(body + "</array>");
}

}  // namespace studio_test
