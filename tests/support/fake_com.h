// A double of the caller's line for tests: what the door sends is kept,
// what the caller "types" is queued, and the carrier is set by the test.
#pragma once

#include <string>

std::string& FakeComSent();
void FakeComReceive(const std::string& bytes);
void FakeComSetCarrier(bool present);
void FakeComReset();
