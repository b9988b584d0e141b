// Feeds arbitrary bytes to the host's scripted-replies parser as one replies
// file, checks the bounds of what it accepts, and hands the replies to an
// endpoint that runs a few frames and sees a message for every trigger.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "BridgeEndpoint.h"
#include "ScriptedInput.h"
#include "kite/Log.h"
#include "kite/PlatformChannel.h"
#include "kite/SceneManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    kite::setLogSink([](const kite::LogLine&) {});
    kite::PlatformChannel::shared().setReceiver([](const std::string&) {});
    return true;
  }();
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<ScriptedReply> replies;
  std::string error;
  if (!parseScriptedReplies(text, "fuzz.txt", replies, error)) {
    if (error.rfind("fuzz.txt:", 0) != 0) __builtin_trap();
    return 0;
  }
  std::vector<std::string> triggers;
  for (const ScriptedReply& r : replies) {
    if (r.frame < 1 || r.frame > kMaxScriptFrame) __builtin_trap();
    if (r.delay < 0 || r.delay > kMaxScriptFrame) __builtin_trap();
    if (r.json.empty()) __builtin_trap();
    if (r.kind == ScriptedReply::Kind::After) triggers.push_back(r.trigger);
  }
  BridgeEndpoint endpoint;
  if (!endpoint.start("", "", false, error)) __builtin_trap();
  endpoint.setReplies(std::move(replies));
  kite::SceneManager& sm = kite::SceneManager::shared();
  for (long frame = 1; frame <= 3; ++frame) {
    endpoint.beforeFrame(frame);
    sm.tick(1.0 / 60);  // replies handed over reach the receiver
    for (const std::string& name : triggers)
      endpoint.onMessage("{\"calling_method_name\":\"" + name + "\"}");
  }
  endpoint.beforeFrame(kMaxScriptFrame);
  sm.tick(1.0 / 60);
  return 0;
}
