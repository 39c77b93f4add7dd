#pragma once
// One case of the receive-path check, shared by the libFuzzer target and the random test:
// the bytes choose the outstanding request, the slave address and how the answer bytes are split.
// Aborts when a frame whose CRC is wrong, or that does not answer the request in flight, was
// accepted, or when bytes of an answer still arriving were lost.

#include <cstddef>
#include <cstdint>

void runReceiveCase(const std::uint8_t *data, std::size_t size);

// The same bytes through the frame assembler, now and then on a line it learnt to echo: aborts when
// it took anything but the request's own bytes for its echo, or a frame that does not fit the
// request on the line (or with none on it) for the answer, or took two answers for one request.
void runAssemblerCase(const std::uint8_t *data, std::size_t size);
