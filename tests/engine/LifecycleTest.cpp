#include "TestWorld.h"
#include <gtest/gtest.h>
