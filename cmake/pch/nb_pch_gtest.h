// Precompiled for the GoogleTest programs: the core set and GoogleTest with GoogleMock.
#pragma once
#include "nb_pch_core.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
