/*
 * Checks only that a data module builds and accepts one appended element.
 */
#include <gtest/gtest.h>
#include "data/project_tables.h"
TEST(Smoke, Builds) { lomira::TDataModule1 dm; EXPECT_TRUE(dm.AppendElement("A", "KEM")); }
