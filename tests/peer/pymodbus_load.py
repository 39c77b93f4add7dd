#!/usr/bin/python3
"""The load's address map served by pymodbus' own RTU server: a Modbus stack written elsewhere, for
the master to talk to. It acts on the command register where a load does (42 input on, 43 input
off, 1..4 the mode), its measured voltage and current change with every read, and it prints one
line per request it carried out, flushed at once:

    ready <port>
    read <function> <address> <count>
    write <function> <address> <value> ...

Functions and counts are decimal, addresses and register values hex (four digits), coil values
0 or 1. Usage: pymodbus_load.py --port PATH [--baud N] [--address A]
"""

import argparse
import asyncio
import signal
import struct
import sys

from pymodbus.datastore import (
    ModbusSequentialDataBlock,
    ModbusServerContext,
    ModbusSlaveContext,
)
from pymodbus.framer.rtu_framer import ModbusRtuFramer
from pymodbus.server.async_io import ModbusSerialServer

# Coils
COIL_REMOTE = 0x0500  # .. 0x0503: remote, panel lock, trigger, sense
COIL_INPUT = 0x0510
COIL_FAULTS = 0x0520  # .. 0x0525: OC, OV, OP, OT, RV, UNREG
# Registers
REG_COMMAND = 0x0A00
REG_SET = 0x0A01  # ISet, USet, PSet, RSet: a float in two registers each
REG_IMAX = 0x0A34  # IMax, UMax, PMax
REG_U_MEAS = 0x0B00
REG_I_MEAS = 0x0B02
REG_MODE = 0x0B04
REG_MODEL = 0x0B06

CMD_INPUT_ON = 42
CMD_INPUT_OFF = 43
WIRE_MODES = (1, 2, 3, 4)  # CC, CV, CW, CR

MODEL_CODE = 12
MAXIMA = (24.0, 120.0, 360.0)  # A, V, W: not a model's own, so a test sees they were read


def words(value):
    """A float as two registers, most significant byte first."""
    return list(struct.unpack(">HH", struct.pack(">f", value)))


def emit(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


class LoadContext(ModbusSlaveContext):
    """The load's registers, with the load's answer to commands and readings that move."""

    def __init__(self):
        holding = [0] * (REG_MODEL + 2 - REG_COMMAND)
        super().__init__(
            co=ModbusSequentialDataBlock(COIL_REMOTE, [False] * (COIL_FAULTS + 6 - COIL_REMOTE)),
            hr=ModbusSequentialDataBlock(REG_COMMAND, holding),
            di=ModbusSequentialDataBlock(0, [False]),
            ir=ModbusSequentialDataBlock(0, [0]),
            zero_mode=True,
        )
        self.reads_of_readings = 0
        self.store_registers(REG_IMAX, words(MAXIMA[0]) + words(MAXIMA[1]) + words(MAXIMA[2]))
        self.store_registers(REG_MODE, [WIRE_MODES[0], 0, MODEL_CODE])
        self.refresh_readings()

    def store_registers(self, address, values):
        super().setValues(3, address, values)

    def refresh_readings(self):
        # A new voltage and current for every read: 12.0 V, 12.1 V, ...
        n = self.reads_of_readings
        self.store_registers(REG_U_MEAS, words(12.0 + 0.1 * n) + words(1.0 + 0.01 * n))
        self.reads_of_readings += 1

    def getValues(self, fc_as_hex, address, count=1):
        if fc_as_hex == 3 and address <= REG_I_MEAS + 1 and address + count > REG_U_MEAS:
            self.refresh_readings()
        if fc_as_hex in (1, 2, 3, 4):
            emit(f"read {fc_as_hex} {address:04X} {count}")
        return super().getValues(fc_as_hex, address, count)

    def setValues(self, fc_as_hex, address, values):
        if self.decode(fc_as_hex) == "c":
            shown = " ".join("1" if v else "0" for v in values)
        else:
            shown = " ".join(f"{v:04X}" for v in values)
        emit(f"write {fc_as_hex} {address:04X} {shown}")
        super().setValues(fc_as_hex, address, values)
        if self.decode(fc_as_hex) == "h" and address == REG_COMMAND and values:
            command = values[0]
            if command == CMD_INPUT_ON:
                super().setValues(5, COIL_INPUT, [True])
            elif command == CMD_INPUT_OFF:
                super().setValues(5, COIL_INPUT, [False])
            elif command in WIRE_MODES:
                self.store_registers(REG_MODE, [command])


async def serve(port, baud, address):
    context = ModbusServerContext(slaves={address: LoadContext()}, single=False)
    server = ModbusSerialServer(context, ModbusRtuFramer, port=port, baudrate=baud)
    await server.start()
    if server.transport is None:
        emit(f"error cannot open {port}")
        return 1
    stop = asyncio.Event()
    loop = asyncio.get_running_loop()
    for sig in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(sig, stop.set)
    emit(f"ready {port}")
    await stop.wait()
    await server.shutdown()
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", required=True)
    parser.add_argument("--baud", type=int, default=9600)
    parser.add_argument("--address", type=int, default=1)
    args = parser.parse_args()
    return asyncio.run(serve(args.port, args.baud, args.address))


if __name__ == "__main__":
    sys.exit(main())
