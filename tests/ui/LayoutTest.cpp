#include <gtest/gtest.h>
TEST(Ui, Builds) {}
