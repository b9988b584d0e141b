// Shared set-up of the cross-promotion and house-ad tests: a harness on the
// demo resources, fresh QFHelper and QFAdManager instances, a loopback HTTP
// server that the configuration names as the document host, and helpers to
// build games documents, serve a real image and read the bridge record.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "DownloadedFiles.h"
#include "Harness.h"
#include "LoopbackServer.h"
#include "OnlineFetch.h"
#include "QFAdManager.h"
#include "QFHelper.h"
#include "kite/Config.h"
#include "kite/FileUtils.h"
#include "kite/Http.h"
#include "kite/PlatformChannel.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"
#include "kite/Settings.h"

namespace feed_test {

constexpr const char* kId = "5d3e9a71";

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A real PNG from the demo resources, served as a promotional image.
inline std::string demoPng() {
  return readFile(std::string(KITE_DEMO_RESOURCES) + "/publish/resources-iphonehd/ad_yes.png");
}

struct FeedEnv {
  explicit FeedEnv(testing_support::HarnessOptions options = testing_support::HarnessOptions(),
                   const std::string& extraConfig = "")
      : h(options) {
    QFHelper::resetForTesting();
    QFAdManager::resetForTesting();
    kite::FileUtils::shared().setResourceRoot(KITE_DEMO_RESOURCES);
    kite::FileUtils::shared().addSearchPath("publish");
    kite::FileUtils::shared().addResolutionDirectory("resources-iphonehd");
    kite::SceneManager::shared().setContentScaleFactor(2);
    useConfig(std::string(R"({"studio": {"documentHost": ")") + server.url("") +
              R"(", "parameterSetId": ")" + kId + "\"" + extraConfig + "}}");
  }
  ~FeedEnv() {
    kite::HttpClient::getInstance()->shutdown();
    QFAdManager::resetForTesting();
    QFHelper::resetForTesting();
  }

  void useConfig(const std::string& json) {
    ASSERT_TRUE(kite::Config::shared().loadFromString(json, "feed test"));
  }

  // Steps frames until ready() holds, for at most 5 s of wall time.
  template <class Ready>
  bool stepUntil(Ready ready) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!ready() && std::chrono::steady_clock::now() < deadline) {
      h.step(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return ready();
  }
  // Until every request sent has completed.
  bool settle() {
    return stepUntil([] { return kite::HttpClient::getInstance()->getPendingCount() == 0; });
  }

  void serve(const std::string& path, const std::string& body, int status = 200) {
    testing_support::LoopbackReply reply;
    reply.status = status;
    reply.body = body;
    server.reply(path, reply);
  }

  std::string stored() const {
    return kite::Settings::shared().getStringForKey(QFHelper::kOnlineParamKey, "");
  }

  testing_support::Harness h;
  testing_support::LoopbackServer server;
};

// A games document of the test identifier around the entries' JSON.
inline std::string gamesDocument(const std::string& entries, const std::string& id = kId) {
  return R"({"id":")" + id + R"(","games":[)" + entries + "]}";
}

// Bridge messages sent so far whose text holds part.
inline std::vector<std::string> sentWith(const std::string& part) {
  std::vector<std::string> found;
  for (const std::string& text : kite::PlatformChannel::shared().sent())
    if (text.find(part) != std::string::npos) found.push_back(text);
  return found;
}

}  // namespace feed_test
