// The circle classes by kind number.
#include "CircleKinds.h"

#include <gtest/gtest.h>

TEST(CircleKinds, ClassNamesByKind) {
  EXPECT_EQ(CircleKinds::className(1), "CircleType1");
  EXPECT_EQ(CircleKinds::className(13), "CircleType13");
  EXPECT_EQ(CircleKinds::className(0), "");
  EXPECT_EQ(CircleKinds::className(14), "");
  EXPECT_EQ(CircleKinds::kindOfClass("CircleType5"), 5);
  EXPECT_EQ(CircleKinds::kindOfClass("CircleType"), 0);
  EXPECT_EQ(CircleKinds::kindOfClass("Node"), 0);
}
