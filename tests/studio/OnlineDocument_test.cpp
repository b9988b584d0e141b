// Reading the online documents: the identifier test, the walk over "games"
// (this game's entry, the image downloads, the "off" switch), the
// promotion switch and the pick's candidates, with members of every type.
#include "OnlineDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kite/Log.h"

namespace {

using Kind = OnlineDocument::Step::Kind;

// The identifier the documents must carry, and the entry name that stands for this game. The walk
// treats the entry of that name differently from the others.
const char* const kId = "5d3e9a71";
const char* const kGame = "ebwy";
const char* const kImage = OnlineDocument::kImageMember;

// Takes the raw text between the brackets of "games", so a case can put in numbers, strings or
// incomplete entries that a typed builder would not allow.
std::string doc(const std::string& games) {
  return std::string(R"({"id":")") + kId + R"(","games":[)" + games + "]}";
}

// The image addresses a walk downloads, in order.
std::vector<std::string> downloads(const OnlineDocument::Walk& walk) {
  // Keeps the Download steps and drops the SendOwnInfo ones, so a test can compare addresses
  // without regard to where the own entry stood.
  std::vector<std::string> images;
  for (const auto& step : walk.steps)
    if (step.kind == Kind::Download) images.push_back(step.image);
  return images;
}

TEST(OnlineDocumentTest, AcceptedOnlyWithTheStringIdentifier) {
  struct Case {
    std::string text;
    bool accepted;
  };
  // The identifier must be a string member of a root object and match in letter case. The text
  // with the zero byte is given its length of 19 because a plain literal would end at that byte,
  // after 17 characters, and look like the accepted first case. The last text has the right
  // identifier but nests arrays forty deep, and is refused all the same.
  const Case cases[] = {
      {R"({"id":"5d3e9a71"})", true},
      {R"({"id":"5d3e9a71","games":7})", true},
      {R"({"id":"5D3E9A71"})", false},
      {R"({"id":"00000000"})", false},
      {R"({"id":12345678})", false},
      {R"({"id":null})", false},
      {R"({"games":[]})", false},
      {R"(["5d3e9a71"])", false},
      {"", false},
      {"{\"id\":\"5d3e9a71\"", false},
      {std::string("{\"id\":\"5d3e9a71\"}\0x", 19), false},
      {"{\"id\":\"5d3e9a71\",\"x\":" + std::string(40, '[') + std::string(40, ']') + "}", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.accepted, OnlineDocument::hasId(c.text, kId));
  }
}

TEST(OnlineDocumentTest, ParseErrorsAndIdentifiersAreLogged) {
  kite::LogCapture log;
  OnlineDocument::hasId("not json", kId);
  EXPECT_TRUE(log.contains("GetParseError ")) << "the parser's text follows";
  // A well-formed document with another identifier leaves that identifier in the log, so a refusal
  // can be told from a parse error.
  OnlineDocument::hasId(R"({"id":"abcdef12"})", kId);
  EXPECT_TRUE(log.contains("abcdef12"));
}

TEST(OnlineDocumentTest, OwnEntryKeepsItsNonEmptyStringMembers) {
  // One member of each kind: the number, the empty string, the empty name, the object, the array
  // and the boolean must all drop out, leaving four strings.
  const std::string text = doc(R"({"name":"ebwy","con":"on","r":3,"c_imgae_URL":"http://h/e.png",
      "empty":"","":"noname","nested":{"a":"b"},"list":["x"],"flag":true,"extra":"v"})");
  const OnlineDocument::Walk walk = OnlineDocument::walk(text, kImage, kGame);
  ASSERT_TRUE(walk.valid);
  EXPECT_FALSE(walk.promotionOff);
  ASSERT_EQ(1u, walk.steps.size()) << "this game's own image is never downloaded";
  ASSERT_EQ(Kind::SendOwnInfo, walk.steps[0].kind);
  // The image address is still passed on as information even though it causes no download.
  const kite::ValueMap expected = {{"name", kite::Value("ebwy")},
                                   {"con", kite::Value("on")},
                                   {"c_imgae_URL", kite::Value("http://h/e.png")},
                                   {"extra", kite::Value("v")}};
  EXPECT_EQ(expected, walk.steps[0].info);
}

TEST(OnlineDocumentTest, WalkSkipsWhatItCannotReadAndStopsAtOff) {
  // Counted from 0, entries 0 to 3 have no usable name, 4 and 8 are downloads, 5 and 6 have no
  // usable image, 7 is this game without "con", and 9 is this game switched off. Entry 10 would be
  // a download if the walk went on.
  const std::string text = doc(
      R"("text",7,{"name":5,"c_imgae_URL":"http://h/n.png"},{"c_imgae_URL":"http://h/x.png"},)"
      R"({"name":"a","c_imgae_URL":"http://h/a.png"},{"name":"b","c_imgae_URL":""},)"
      R"({"name":"c","c_imgae_URL":42},{"name":"ebwy"},{"name":"d","c_imgae_URL":"http://h/d.png"},)"
      R"({"name":"ebwy","con":"off"},{"name":"e","c_imgae_URL":"http://h/e.png"})");
  kite::LogCapture log;
  const OnlineDocument::Walk walk = OnlineDocument::walk(text, kImage, kGame);
  EXPECT_TRUE(walk.valid);
  EXPECT_TRUE(walk.promotionOff);
  EXPECT_EQ((std::vector<std::string>{"http://h/a.png", "http://h/d.png"}), downloads(walk))
      << "own entry without \"con\" sends nothing; entries after \"off\" are not looked at";
  // The two steps are the two downloads, so neither of this game's entries added one.
  EXPECT_EQ(2u, walk.steps.size());
  EXPECT_TRUE(log.contains("games document: entry 0 is not an object; skipped"));
  EXPECT_TRUE(log.contains("games document: entry 2 has no string \"name\"; skipped"));
  EXPECT_TRUE(log.contains("games document: entry 3 has no string \"name\"; skipped"));
}

TEST(OnlineDocumentTest, ChineseImageMemberAndOwnEntryWithoutIt) {
  const std::string text =
      doc(R"({"name":"ebwy","con":7},{"name":"a","c_imgae_URL":"http://h/a.png"},)"
          R"({"name":"b","c_imgae_URL":"http://h/b.png","c_imgae_URL_cn":"http://h/b_cn.png"})");
  // The Chinese member is the plain name with the suffix appended. Entry "a" has just the plain
  // member and is left out, so there is no falling back to the other image.
  const OnlineDocument::Walk walk =
      OnlineDocument::walk(text, std::string(kImage) + OnlineDocument::kChineseSuffix, kGame);
  ASSERT_EQ(2u, walk.steps.size());
  EXPECT_EQ(Kind::SendOwnInfo, walk.steps[0].kind) << "a \"con\" that is no \"off\" counts as on";
  // The 7 lets the entry be sent but is itself no string, so the name alone remains.
  EXPECT_EQ((kite::ValueMap{{"name", kite::Value("ebwy")}}), walk.steps[0].info);
  EXPECT_EQ(std::vector<std::string>{"http://h/b_cn.png"}, downloads(walk));
}

TEST(OnlineDocumentTest, GamesOfAnotherTypeCountAsNone) {
  // A "games" that is an object, a string or missing leaves the document valid with nothing to do.
  // Validity depends on the identifier, as the numeric one at the end shows.
  for (const char* games : {R"("games":{"name":"a"})", R"("games":"x")", R"("other":1)"}) {
    SCOPED_TRACE(games);
    const std::string text = std::string(R"({"id":"5d3e9a71",)") + games + "}";
    const OnlineDocument::Walk walk = OnlineDocument::walk(text, kImage, kGame);
    EXPECT_TRUE(walk.valid);
    EXPECT_TRUE(walk.steps.empty());
    EXPECT_FALSE(OnlineDocument::promotionOn(text, kGame));
  }
  EXPECT_FALSE(OnlineDocument::walk(R"({"id":1,"games":[]})", kImage, kGame).valid);
}

TEST(OnlineDocumentTest, PromotionIsOnOnlyForTheStringOn) {
  struct Case {
    const char* entry;
    bool on;
  };
  // The comparison is exact in type and letter case. In the last case an "off" entry comes before
  // an "on" entry and the answer is still true: this search goes on where the walk would have
  // stopped.
  const Case cases[] = {{R"({"name":"ebwy","con":"on"})", true},
                        {R"({"name":"ebwy","con":"ON"})", false},
                        {R"({"name":"ebwy","con":true})", false},
                        {R"({"name":"ebwy"})", false},
                        {R"({"name":"other","con":"on"})", false},
                        {R"(1,{"name":"ebwy","con":"off"},{"name":"ebwy","con":"on"})", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(c.on, OnlineDocument::promotionOn(doc(c.entry), kGame));
  }
}

TEST(OnlineDocumentTest, CandidatesNeedNameImageAndWeight) {
  // The entry of this game, "b" without a weight, "f" with an empty image and the nameless one are
  // no candidates. A weight that is negative, fractional or a string does not exclude an entry; it
  // counts as 0.
  const std::string text =
      doc(R"({"name":"a","r":3,"c_imgae_URL":"http://h/a.png","c_imge_open_URL":"http://h/a"},)"
          R"({"name":"ebwy","r":9,"c_imgae_URL":"http://h/e.png"},)"
          R"({"name":"b","c_imgae_URL":"http://h/b.png"},)"
          R"({"name":"c","r":-2,"c_imgae_URL":"http://h/c.png","c_imge_open_URL":5},)"
          R"({"name":"d","r":2.5,"c_imgae_URL":"http://h/d.png"},)"
          R"({"name":"e","r":"4","c_imgae_URL":"http://h/e2.png"},)"
          R"({"name":"f","r":4,"c_imgae_URL":""},{"r":4,"c_imgae_URL":"http://h/g.png"},)"
          R"({"name":"h","r":4294967295,"c_imgae_URL":"http://h/h.png"})");
  const std::vector<OnlineDocument::Candidate> found =
      OnlineDocument::candidates(text, kImage, kGame);
  // The index is the place in "games", not among the candidates, so the skipped entries leave
  // gaps: 0, 3, 4, 5, 8. The 64-bit weight leaves room for sums of weights as large as 4294967295.
  struct Expected {
    size_t index;
    uint64_t weight;
    const char* image;
    const char* link;
  };
  const Expected expected[] = {{0, 3, "http://h/a.png", "http://h/a"},
                               {3, 0, "http://h/c.png", ""},
                               {4, 0, "http://h/d.png", ""},
                               {5, 0, "http://h/e2.png", ""},
                               {8, 4294967295u, "http://h/h.png", ""}};
  // The sizes must agree before the loop, which indexes the expected table by the length of the
  // result.
  ASSERT_EQ(std::size(expected), found.size());
  for (size_t i = 0; i < found.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(expected[i].index, found[i].index);
    EXPECT_EQ(expected[i].weight, found[i].weight);
    EXPECT_EQ(expected[i].image, found[i].image);
    // A missing link, or one that is not a string, comes back empty and the candidate is kept.
    EXPECT_EQ(expected[i].link, found[i].link);
  }
}

}  // namespace
