#include "modbus_slave.h"

#include <modbus/modbus.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace loadsim {

namespace {

constexpr int kCoilStart = coil::Remote;
constexpr int kCoilCount = coil::FlagFirst + coil::FlagCount - coil::Remote;
constexpr int kRegisterStart = reg::SetupFirst;
constexpr int kRegisterCount = reg::ModelCode + 1 - reg::SetupFirst;

int field(const Bytes &frame, std::size_t at)
{
    return frame[at] << 8 | frame[at + 1];
}

// Whether the load's map allows the access a request asks for. Requests whose count is out of the
// protocol's range are left to the stack, which answers them with its own exception.
bool allowed(const Bytes &req, const LoadModel &model)
{
    const int address = field(req, 2);
    const int count = field(req, 4);
    switch (req[1]) {
    case 0x01:
        return count < 1 || count > MODBUS_MAX_READ_BITS || model.coilsReadable(address, count);
    case 0x03:
        return count < 1 || count > MODBUS_MAX_READ_REGISTERS || model.registersReadable(address, count);
    case 0x05:
        return model.coilsWritable(address, 1);
    case 0x06:
        return model.registersWritable(address, 1);
    case 0x0F:
        return count < 1 || count > MODBUS_MAX_WRITE_BITS || model.coilsWritable(address, count);
    case 0x10:
        return count < 1 || count > MODBUS_MAX_WRITE_REGISTERS || model.registersWritable(address, count);
    default: // the load has no discrete inputs or input registers: the stack says so
        return true;
    }
}

} // namespace

ModbusSlave::ModbusSlave(int address, int baud) : m_address(address)
{
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        m_error = std::string("socketpair: ") + std::strerror(errno);
        return;
    }
    m_stackFd = fds[0];
    m_lineFd = fds[1];
    // The device name is never opened: the stack reads and writes the socket set below.
    m_ctx = modbus_new_rtu("/dev/null", baud, 'N', 8, 1);
    if (m_ctx == nullptr || modbus_set_slave(m_ctx, address) != 0 ||
        modbus_set_socket(m_ctx, m_stackFd) != 0) {
        m_error = std::string("libmodbus: ") + modbus_strerror(errno);
        return;
    }
    m_map =
        modbus_mapping_new_start_address(kCoilStart, kCoilCount, 0, 0, kRegisterStart, kRegisterCount, 0, 0);
    if (m_map == nullptr)
        m_error = std::string("libmodbus mapping: ") + modbus_strerror(errno);
}

ModbusSlave::~ModbusSlave()
{
    if (m_map != nullptr)
        modbus_mapping_free(m_map);
    if (m_ctx != nullptr)
        modbus_free(m_ctx); // not modbus_close: it would apply serial settings to the socket
    for (int fd : {m_stackFd, m_lineFd})
        if (fd >= 0)
            ::close(fd);
}

Bytes ModbusSlave::drain(int fd) const
{
    Bytes out;
    std::uint8_t buf[512];
    for (;;) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n <= 0)
            return out;
        out.insert(out.end(), buf, buf + n);
    }
}

void ModbusSlave::fillMapping(const LoadModel &model)
{
    for (int i = 0; i < kCoilCount; ++i)
        m_map->tab_bits[i] = model.coil(kCoilStart + i) ? 1 : 0;
    for (int i = 0; i < kRegisterCount; ++i)
        m_map->tab_registers[i] = model.reg(kRegisterStart + i);
}

void ModbusSlave::takeWrites(const Bytes &req, LoadModel &model) const
{
    const int address = field(req, 2);
    const int count = req[1] == 0x0F || req[1] == 0x10 ? field(req, 4) : 1;
    if (req[1] == 0x05 || req[1] == 0x0F) {
        for (int i = 0; i < count; ++i)
            model.writeCoil(address + i, m_map->tab_bits[address + i - kCoilStart] != 0);
    } else if (req[1] == 0x06 || req[1] == 0x10) {
        const std::uint16_t *first = m_map->tab_registers + (address - kRegisterStart);
        model.writeRegisters(address, std::span<const std::uint16_t>(first, static_cast<std::size_t>(count)));
    }
}

Bytes ModbusSlave::answer(const Bytes &received, LoadModel &model, std::string &problem)
{
    problem.clear();
    // The stack answers a broadcast with silence, exceptions included, which would leave the model
    // unable to tell a refused write from an accepted one. It sees the request as addressed to this
    // load instead; the caller drops the answer.
    Bytes request = received;
    if (request[0] == 0) {
        request[0] = static_cast<std::uint8_t>(m_address);
        const std::uint16_t crc = crc16(request.data(), request.size() - 2);
        request[request.size() - 2] = static_cast<std::uint8_t>(crc & 0xFF);
        request[request.size() - 1] = static_cast<std::uint8_t>(crc >> 8);
    }
    if (::write(m_lineFd, request.data(), request.size()) != static_cast<ssize_t>(request.size())) {
        problem = std::string("socket write: ") + std::strerror(errno);
        return {};
    }
    std::uint8_t query[MODBUS_MAX_ADU_LENGTH];
    const int length = modbus_receive(m_ctx, query);
    drain(m_stackFd); // whatever the stack did not take as part of the request
    if (length <= 0) {
        problem = std::string("libmodbus refused the request: ") + modbus_strerror(errno);
        drain(m_lineFd);
        return {};
    }
    const Bytes req(query, query + length);
    int rc = 0;
    if (!allowed(req, model)) {
        rc = modbus_reply_exception(m_ctx, query, MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS);
    } else {
        fillMapping(model);
        rc = modbus_reply(m_ctx, query, length, m_map);
    }
    Bytes answer = drain(m_lineFd);
    if (rc < 0 && answer.empty()) {
        problem = std::string("libmodbus gave no answer: ") + modbus_strerror(errno);
        return {};
    }
    if (answer.size() >= 2 && (answer[1] & 0x80) == 0)
        takeWrites(req, model);
    return answer;
}

} // namespace loadsim
