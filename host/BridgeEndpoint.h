// BridgeEndpoint: the platform's end of the bridge in a host run. Each
// message the library sends is printed as "bridge> <json>" and written as one
// line to the transcript file; replies come from a scripted-replies file and
// go back through the engine's platform channel, like the platform's own
// replies. It does not act on any message. The replies format is in
// docs/host.md.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct ScriptedReply {
  enum class Kind { At, After };
  Kind kind = Kind::At;
  long frame = 1;       // At: handed over before this frame (1-based)
  std::string trigger;  // After: the message name that releases it
  long delay = 0;       // After: extra frames after the next one
  std::string json;     // sent as written, well-formed or not
  int line = 0;
};

// Parses a whole replies file; false with `error` ("file:line: message") on
// the first bad line. Replies come back in file order.
bool parseScriptedReplies(const std::string& text, const std::string& fileName,
                          std::vector<ScriptedReply>& replies, std::string& error);

class BridgeEndpoint {
 public:
  BridgeEndpoint() = default;
  ~BridgeEndpoint();
  BridgeEndpoint(const BridgeEndpoint&) = delete;
  BridgeEndpoint& operator=(const BridgeEndpoint&) = delete;

  // Reads the replies (an empty name: none), starts an empty transcript and
  // becomes the channel's platform side. False with `error` set.
  bool start(const std::string& repliesFile, const std::string& transcriptFile, bool echo,
             std::string& error);
  void setReplies(std::vector<ScriptedReply> replies);
  // Hands over the replies due in `frame`; call before that frame's tick.
  void beforeFrame(long frame);
  // The platform side of one message (the channel's sender).
  void onMessage(const std::string& text);
  // Stops being the channel's platform side and closes the transcript.
  void stop();

 private:
  struct Due {
    long frame;
    std::string json;
  };
  void deliver(const std::string& json);
  void releaseAfterReplies(const std::string& name);

  std::vector<ScriptedReply> after_;
  std::vector<Due> due_;  // in hand-over order
  std::FILE* transcript_ = nullptr;
  bool echo_ = true;
  bool installed_ = false;
};
