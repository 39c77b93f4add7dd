#pragma once
// ModbusSlave: libmodbus as the load's protocol stack. The stack sits on one end of a socket pair
// instead of a serial device, so the sim keeps the line to itself (logging, pacing, faults) and
// hands the stack one complete request at a time. The answer frames come from libmodbus; the
// mapping it answers from is filled from the load model before each request and the model takes
// over what a write request changed.

#include "load_model.h"
#include "rtu_frame_reader.h"

#include <string>

struct _modbus;
struct _modbus_mapping_t;

namespace loadsim {

class ModbusSlave
{
public:
    ModbusSlave(int address, int baud);
    ~ModbusSlave();
    ModbusSlave(const ModbusSlave &) = delete;
    ModbusSlave &operator=(const ModbusSlave &) = delete;

    // Empty when the stack could be set up, else what went wrong.
    const std::string &error() const { return m_error; }

    // The answer to one good request frame addressed to this load or broadcast (a broadcast gets
    // the answer it would have had, for the caller to drop). Empty when the stack gives none;
    // `problem` then says why.
    Bytes answer(const Bytes &received, LoadModel &model, std::string &problem);

private:
    void fillMapping(const LoadModel &model);
    void takeWrites(const Bytes &request, LoadModel &model) const;
    Bytes drain(int fd) const;

    _modbus *m_ctx = nullptr;
    _modbus_mapping_t *m_map = nullptr;
    int m_address;
    int m_stackFd = -1; // the stack's end of the socket pair
    int m_lineFd = -1;  // the sim's end
    std::string m_error;
};

} // namespace loadsim
