// Which texts count as web addresses that may be fetched or opened, and the
// path part that a local image name takes its extension from.
#include "WebAddress.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WebAddressTest, OnlyParsedHttpAndHttpsAddressesPass) {
  struct Case {
    std::string text;
    bool web;
  };
  const Case cases[] = {
      {"http://cdn.example.com/a/b.png", true},
      {"https://cdn.example.com", true},
      {"HTTPS://Cdn.Example.com/x?y=1#z", true},
      {"http://127.0.0.1:8000/promo.png", true},
      {"http://[::1]:80/x", true},
      {"http://host/../../etc/passwd", true},  // a path, never a file name here
      {"httpx://host/a.png", false},
      {"http:/host/a.png", false},
      {"http//host/a.png", false},
      {"http://", false},
      {"http:///a.png", false},
      {"http://user@host/a.png", false},
      {"http://host:/a.png", false},
      {"http://host:123456/a.png", false},
      {"http://host:80x/a.png", false},
      {"http://ho st/a.png", false},
      {"http://host/a b.png", false},
      {"http://host/a\\b.png", false},
      {std::string("http://host/a\0b.png", 19), false},
      {"http://host/a\n.png", false},
      {"ftp://host/a.png", false},
      {"file:///etc/hostname", false},
      {"javascript:alert(1)", false},
      {"/local/file.png", false},
      {"", false},
      {"http://host/" + std::string(WebAddress::kMaxLength, 'a'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.web, WebAddress::isWeb(c.text));
  }
}

TEST(WebAddressTest, PathIsWhatFollowsTheAuthority) {
  EXPECT_EQ("/a/b.png?x=1", WebAddress::pathOf("http://host:81/a/b.png?x=1"));
  EXPECT_EQ("?q", WebAddress::pathOf("https://host?q"));
  EXPECT_EQ("", WebAddress::pathOf("https://host"));
  EXPECT_EQ("", WebAddress::pathOf("ftp://host/a.png"));
}

}  // namespace
