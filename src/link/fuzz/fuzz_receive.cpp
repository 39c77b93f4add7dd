// libFuzzer target for the receive path: bytes in any split, in any pending state, through the
// answer gathering and the frame assembler.
#include "link/fuzz/receive_case.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    runReceiveCase(data, size);
    runAssemblerCase(data, size);
    return 0;
}
