// Dictionary: a shared, string-keyed map of values.
#include "kite/Dictionary.h"

#include <gtest/gtest.h>

namespace {

// Stores values under string keys in a reference-counted map and reads them back as Value pointers
// or as text. The result of create goes straight into a RefPtr, and copying that pointer adds a
// holder without copying the entries. A missing key gives nullptr from get and the fallback from
// getString.
TEST(DictionaryTest, SetGetAndReplace) {
  kite::RefPtr<kite::Dictionary> d(kite::Dictionary::create());
  EXPECT_TRUE(d->empty());
  EXPECT_EQ(d->get("missing"), nullptr);
  EXPECT_EQ(d->getString("missing", "fallback"), "fallback");

  d->set("lv", "3");
  d->set("best", kite::Value(12));
  d->set("lv", std::string("4"));  // replaces
  // ASSERT stops the test here, because the next line dereferences the pointer.
  ASSERT_NE(d->get("lv"), nullptr);
  EXPECT_EQ(d->get("lv")->asString(), "4");
  EXPECT_EQ(d->getString("best"), "12");  // numbers read as text
  EXPECT_EQ(d->get("best")->type(), kite::Value::Type::Int);
  EXPECT_TRUE(d->has("best"));
  EXPECT_EQ(d->size(), 2u);
  EXPECT_EQ(d->keys(), (std::vector<std::string>{"best", "lv"}));  // sorted

  EXPECT_TRUE(d->remove("best"));
  // The return value tells whether there was an entry to remove.
  EXPECT_FALSE(d->remove("best"));
  EXPECT_EQ(d->values().size(), 1u);
}

TEST(DictionaryTest, CreatedFromAMapAndSharedByReference) {
  kite::RefPtr<kite::Dictionary> d(kite::Dictionary::create({{"k", kite::Value("v")}}));
  EXPECT_EQ(d->getString("k"), "v");
  kite::RefPtr<kite::Dictionary> other = d;
  other->set("k2", "x");
  EXPECT_TRUE(d->has("k2"));  // one object, two holders
}

}  // namespace
