#include "tests/wander/WanderFixture.h"
