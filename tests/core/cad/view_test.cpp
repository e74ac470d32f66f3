#include "cad/view.h"

#include <gtest/gtest.h>

namespace lomira {
namespace {

TEST(TCadView, Placeholder) { EXPECT_EQ(TCadView().ScreenX(0), 9); }

}  // namespace
}  // namespace lomira
