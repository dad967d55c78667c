#pragma once
// Random numbers.

#include <cstdint>

// Random numbers (MT19937 with the early multiplicative seeding) ----------------------
void sgenrand(uint32_t seed);
uint32_t genrandui();
uint64_t genrand64();
