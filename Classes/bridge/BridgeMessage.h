// BridgeMessage: one message or reply of the platform bridge and its text
// form, a compact JSON object {"calling_method_name": name,
// "calling_method_params": {key: text, ...}} with every non-ASCII character
// escaped as \uXXXX. Parameters are text on the wire: other values are sent
// as their text. It does not route or deliver anything.
#pragma once

#include <string>

#include "kite/Dictionary.h"
#include "kite/Object.h"

class BridgeMessage {
 public:
  static constexpr const char* kNameMember = "calling_method_name";
  static constexpr const char* kParamsMember = "calling_method_params";

  BridgeMessage() = default;
  BridgeMessage(std::string name, kite::Dictionary* params);

  const std::string& getName() const { return name_; }
  // Null when the message carries no parameter member.
  kite::Dictionary* getParams() const { return params_.get(); }

  // The wire text; the parameter member is there whenever a dictionary is,
  // even an empty one. Bytes that are not UTF-8 become U+FFFD (logged).
  std::string toJson() const;

  // Reads a reply: an object with a string name and an optional object of
  // parameters, whose values become text. False with `why` set otherwise.
  static bool parse(const std::string& text, BridgeMessage& out, std::string& why);

 private:
  std::string name_;
  kite::RefPtr<kite::Dictionary> params_;
};
