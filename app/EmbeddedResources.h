// The resource container that the executable carries (EmbeddedResources.cpp).
#pragma once

#include <cstdint>
#include <span>

std::span<const uint8_t> EmbeddedResources();
