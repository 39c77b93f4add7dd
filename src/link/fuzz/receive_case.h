#pragma once
// One case of the receive-path check, shared by the libFuzzer target and the random test:
// the bytes choose the outstanding request, the run flags and how the answer bytes are split.
// Aborts when a frame whose CRC is wrong was accepted or changed the load state.

#include <cstddef>
#include <cstdint>

void runReceiveCase(const std::uint8_t *data, std::size_t size);
