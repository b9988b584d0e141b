/*
 * Plays the platform's side of the message channel from a script. Parsed replies are split into
 * two lists: those due at a frame, and those waiting for a named message. A message from the
 * library is echoed, written to the transcript and matched by name against the waiting list; a
 * match is answered at once or moved to the due list. The host's frame loop drains the due list
 * before each tick. The channel holds a callback into this object, so stop() must run before the
 * object goes away, and the destructor sees to that.
 */
#include "BridgeEndpoint.h"

#include <jansson.h>

#include <algorithm>
#include <utility>

#include "HostLog.h"
#include "ScriptedInput.h"
#include "kite/PlatformChannel.h"
#include "kite/SceneManager.h"

namespace {

// "+N": N more frames, bounded like the script's frame numbers.
bool parseDelay(const std::string& word, long& frames) {
  return word.size() >= 2 && word[0] == '+' &&
         parseScriptInteger(word.substr(1), 0, kMaxScriptFrame, frames);
}

// Splits off the first blank-separated word of `rest`.
std::string nextWord(std::string& rest) {
  // `rest` keeps the blanks before what follows: " at 5 {}" gives "at" and leaves " 5 {}". With no
  // word left, both the result and `rest` are empty.
  const size_t start = rest.find_first_not_of(" \t");
  if (start == std::string::npos) {
    rest.clear();
    return std::string();
  }
  const size_t end = rest.find_first_of(" \t", start);
  std::string word = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
  rest = end == std::string::npos ? std::string() : rest.substr(end);
  return word;
}

std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return std::string();
  const size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// The message's name, or empty when the text is not a message.
std::string messageName(const std::string& text) {
  json_error_t error;
  json_t* root = json_loadb(text.data(), text.size(), 0, &error);
  std::string name;
  // The member is borrowed from `root`, so its text is copied into `name` before the reference is
  // dropped. Jansson accepts null in the type check and in json_decref, so text that does not
  // parse needs no path of its own.
  const json_t* member = root ? json_object_get(root, "calling_method_name") : nullptr;
  if (json_is_string(member)) name.assign(json_string_value(member), json_string_length(member));
  json_decref(root);
  return name;
}

}  // namespace

bool parseScriptedReplies(const std::string& text, const std::string& fileName,
                          std::vector<ScriptedReply>& replies, std::string& error) {
  // On failure `replies` still holds the lines read before the bad one; use it only when the
  // result is true.
  replies.clear();
  int lineNo = 0;
  auto fail = [&](const std::string& why) {
    error = fileName + ":" + std::to_string(lineNo) + ": " + why;
    return false;
  };
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    // A last line without a newline ends at the end of the text; `pos` then lies past the end and
    // the loop stops.
    if (nl == std::string::npos) nl = text.size();
    std::string rest = text.substr(pos, nl - pos);
    pos = nl + 1;
    ++lineNo;
    const std::string line = trimmed(rest);
    // Only whole lines are comments: a reply's JSON may hold '#'.
    if (line.empty() || line[0] == '#') continue;
    rest = line;
    ScriptedReply r;
    r.line = lineNo;
    const std::string kind = nextWord(rest);
    if (kind == "at") {
      const std::string when = nextWord(rest);
      if (!parseScriptTime(when, r.frame)) return fail("bad time '" + when + "'");
      r.kind = ScriptedReply::Kind::At;
    } else if (kind == "after") {
      r.kind = ScriptedReply::Kind::After;
      r.trigger = nextWord(rest);
      if (r.trigger.empty()) return fail("after takes <message-name> [+<frames>] <json>");
      // Looks at the next word on a copy, so that a word without '+' stays in `rest` as the start
      // of the JSON. No valid JSON text starts with '+', so the two cannot be confused.
      std::string peek = rest;
      const std::string word = nextWord(peek);
      if (!word.empty() && word[0] == '+') {
        if (!parseDelay(word, r.delay)) return fail("bad delay '" + word + "'");
        rest = peek;
      }
    } else {
      return fail("expected 'at <time> <json>' or 'after <message-name> [+<frames>] <json>'");
    }
    r.json = trimmed(rest);
    if (r.json.empty()) return fail("the reply's JSON is missing");
    replies.push_back(std::move(r));
  }
  return true;
}

BridgeEndpoint::~BridgeEndpoint() { stop(); }

bool BridgeEndpoint::start(const std::string& repliesFile, const std::string& transcriptFile,
                           bool echo, std::string& error) {
  echo_ = echo;
  if (!repliesFile.empty()) {
    std::FILE* f = std::fopen(repliesFile.c_str(), "rb");
    if (!f) {
      error = "cannot open bridge replies '" + repliesFile + "'";
      return false;
    }
    std::string text;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
    std::vector<ScriptedReply> replies;
    // Parsed into a local list, so a bad file leaves the replies already set as they were.
    if (!parseScriptedReplies(text, repliesFile, replies, error)) return false;
    setReplies(std::move(replies));
  }
  if (!transcriptFile.empty()) {
    transcript_ = std::fopen(transcriptFile.c_str(), "wb");
    if (!transcript_) {
      error = "cannot write bridge transcript '" + transcriptFile + "'";
      return false;
    }
  }
  // Installed last, so a failed start leaves no callback behind. The lambda captures `this`, which
  // is why the class cannot be copied.
  kite::PlatformChannel::shared().setSender([this](const std::string& t) { onMessage(t); });
  installed_ = true;
  return true;
}

void BridgeEndpoint::setReplies(std::vector<ScriptedReply> replies) {
  after_.clear();
  due_.clear();
  for (ScriptedReply& r : replies) {
    if (r.kind == ScriptedReply::Kind::At)
      due_.push_back(Due{r.frame, std::move(r.json)});
    else
      after_.push_back(std::move(r));
  }
  // Replies of one frame go in file order.
  std::stable_sort(due_.begin(), due_.end(),
                   [](const Due& a, const Due& b) { return a.frame < b.frame; });
}

void BridgeEndpoint::beforeFrame(long frame) {
  std::vector<Due> later;
  std::vector<Due> now;
  // `<=` also picks up replies whose frame has already passed. The due list is replaced before
  // anything is delivered: a delivery that leads to a new message may append to it, and such a
  // reply then waits for a later call.
  for (Due& d : due_) (d.frame <= frame ? now : later).push_back(std::move(d));
  due_ = std::move(later);
  for (const Due& d : now) deliver(d.json);
}

void BridgeEndpoint::onMessage(const std::string& text) {
  if (echo_) {
    HostLog::print("bridge> " + text);
  }
  if (transcript_) {
    std::fprintf(transcript_, "%s\n", text.c_str());
    // Flushed after each message, so the transcript is complete up to the last one even if the
    // process dies.
    std::fflush(transcript_);
  }
  const std::string name = messageName(text);
  if (!name.empty()) releaseAfterReplies(name);
}

void BridgeEndpoint::releaseAfterReplies(const std::string& name) {
  // One scripted reply per message: the first still waiting for this name.
  auto it = std::find_if(after_.begin(), after_.end(),
                         [&name](const ScriptedReply& r) { return r.trigger == name; });
  if (it == after_.end()) return;
  // Taken out of the list before delivery, since the delivery may bring another message back here
  // and change the list. It also means one reply answers one message only.
  ScriptedReply r = std::move(*it);
  after_.erase(it);
  if (r.delay == 0) {
    deliver(r.json);
    return;
  }
  // With the current frame at 10 and a delay of 2, the reply is due at 11 + 2 = 13. A delay of 0
  // never gets here: it was delivered above, inside the sender's own call.
  const long next = static_cast<long>(kite::currentFrame()) + 1;
  due_.push_back(Due{next + r.delay, std::move(r.json)});
}

void BridgeEndpoint::deliver(const std::string& json) {
  if (echo_) {
    HostLog::print("bridge< " + json);
  }
  kite::PlatformChannel::shared().deliverReply(json);
}

void BridgeEndpoint::stop() {
  // Both halves clear their mark, so a second stop(), such as the destructor's, does nothing. The
  // sender goes first, so no message arrives once the transcript is closed.
  if (installed_) {
    kite::PlatformChannel::shared().setSender(nullptr);
    installed_ = false;
  }
  if (transcript_) {
    std::fclose(transcript_);
    transcript_ = nullptr;
  }
}
