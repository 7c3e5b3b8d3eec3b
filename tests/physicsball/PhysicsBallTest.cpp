#include <gtest/gtest.h>
TEST(PhysicsBallBuild, Links) {}
