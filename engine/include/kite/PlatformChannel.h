// PlatformChannel: the raw text channel to the platform side. A message goes
// out as one synchronous call into the platform (main thread); a reply comes
// back through deliverReply, from any thread, and reaches the receiver in
// phase (a) of the next frame, in arrival order. It knows nothing of the
// messages' format: encoding, decoding and routing belong to the receiver.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kite {

class PlatformChannel {
 public:
  using Sender = std::function<void(const std::string& text)>;
  using Receiver = std::function<void(const std::string& text)>;

  static PlatformChannel& shared();

  // The platform side (the host) installs the sender; without one a message
  // is recorded, logged as undelivered and dropped. Returns the previous one.
  Sender setSender(Sender sender);
  // Main thread only. Records the text, then calls the sender.
  void send(const std::string& text);

  // The system's bridge installs its parser here. Returns the previous one.
  Receiver setReceiver(Receiver receiver);
  bool hasReceiver() const { return static_cast<bool>(receiver_); }
  // Safe from any thread: the receiver gets `text` on the main thread in
  // phase (a) of the next frame.
  void deliverReply(std::string text);

  // Every text sent since the last clearRecord (tests read this).
  const std::vector<std::string>& sent() const { return sent_; }
  void clearRecord() { sent_.clear(); }

 private:
  PlatformChannel() = default;
  void receive(const std::string& text) const;

  Sender sender_;
  Receiver receiver_;
  std::vector<std::string> sent_;
};

}  // namespace kite
