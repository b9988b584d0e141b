// OnlineDocument: what the studio reads out of its online documents (the
// games document and the online-parameters document), as pure functions of
// the document text: the identifier test that decides whether a document is
// accepted, the walk over "games" that yields this game's own entry and the
// other games' image addresses, the promotion switch, and the candidates of
// the weighted pick. Every member's type is checked before it is used; a
// wrong type is logged and counts as absent. It does no I/O besides logging:
// fetching, storing and downloading belong to OnlineFetch and QFAdManager.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kite/Value.h"

class OnlineDocument {
 public:
  // Members of a document and of its "games" entries.
  static constexpr const char* kIdMember = "id";
  static constexpr const char* kGamesMember = "games";
  static constexpr const char* kNameMember = "name";
  static constexpr const char* kSwitchMember = "con";
  static constexpr const char* kWeightMember = "r";
  static constexpr const char* kImageMember = "c_imgae_URL";
  static constexpr const char* kChineseSuffix = "_cn";
  static constexpr const char* kLinkMember = "c_imge_open_URL";
  static constexpr const char* kSwitchOff = "off";
  static constexpr const char* kSwitchOn = "on";
  // Documents whose arrays and objects nest deeper are refused.
  static constexpr int kMaxDepth = 32;

  // One step of the walk, in document order.
  struct Step {
    enum class Kind { SendOwnInfo, Download };
    Kind kind;
    kite::ValueMap info;  // SendOwnInfo: the entry's non-empty string members
    std::string image;    // Download: the image address
  };
  struct Walk {
    bool valid = false;         // an object with a string "id"
    bool promotionOff = false;  // this game's "con" was "off": the walk ended there
    std::vector<Step> steps;
  };
  // A promotion the weighted pick may show.
  struct Candidate {
    size_t index = 0;
    uint64_t weight = 0;
    std::string image;
    std::string link;
  };

  OnlineDocument() = delete;

  // Logs "GetParseError %s\n" when the text is no JSON and "%s\n" with the
  // "id" of an object; true when that "id" is a string equal to expectedId.
  static bool hasId(const std::string& text, const std::string& expectedId);

  // The walk over "games" with the image member in force: this game's entry
  // (name thisGame) with a "con" other than "off" sends its info; "off" ends
  // the walk; another game's entry with a string image address downloads it.
  // Entries that are no objects or have no string "name" are skipped (logged).
  static Walk walk(const std::string& text, const std::string& imageMember,
                   const std::string& thisGame);

  // Some object entry named thisGame has "con" equal to "on".
  static bool promotionOn(const std::string& text, const std::string& thisGame);

  // Object entries of other games with a string "name", a non-empty string
  // image address and an "r" (a weight of 0 unless it is an integer >= 0),
  // in array order; the caller filters by local file and "opened" setting.
  static std::vector<Candidate> candidates(const std::string& text, const std::string& imageMember,
                                           const std::string& thisGame);
};
