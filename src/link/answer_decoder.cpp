#include "link/answer_decoder.h"

#include "link/address_map.h"
#include "link/frames.h"

#include <utility>

namespace answer {

namespace {

quint8 byteAt(const QByteArray &frame, int i)
{
    return quint8(frame.at(i));
}

double floatAt(const QByteArray &frame, int first)
{
    return double(ConvByteToSingle(byteAt(frame, first), byteAt(frame, first + 1), byteAt(frame, first + 2),
                                   byteAt(frame, first + 3)));
}

bool bit(quint8 value, int n)
{
    return (value >> n) & 1u;
}

} // namespace

Step gather(QByteArray &buffer, const QByteArray &bytes, const QByteArray &request)
{
    buffer.append(bytes);
    const auto size = buffer.size();
    if (size < 5 || !CheckCrc(buffer))
        return {};
    const frame::AnswerFit fit =
        request.isEmpty() ? frame::AnswerFit::Foreign : frame::fitOf(request, buffer);
    // Five bytes are only ever an exception answer; anything else is still arriving.
    if (size == 5 && fit != frame::AnswerFit::Exception)
        return {};
    Step step;
    step.frame = std::exchange(buffer, QByteArray());
    switch (fit) {
    case frame::AnswerFit::Fits:
        step.outcome = Outcome::Accepted;
        break;
    case frame::AnswerFit::Exception:
        step.outcome = Outcome::Exception;
        break;
    case frame::AnswerFit::Foreign:
        step.outcome = Outcome::Foreign;
        break;
    }
    return step;
}

Result decode(const QByteArray &frame, RequestKind kind, LoadState &load)
{
    if (frame.size() < 6)
        return {};
    const quint8 function = byteAt(frame, 1);
    const auto size = frame.size();
    Result result;
    if (function == 0x01) {
        const quint8 coils = byteAt(frame, 3);
        if (kind == rkControlCoils) {
            load.remote = bit(coils, 0);
            load.localAllowed = !bit(coils, 1);
            load.remoteSense = bit(coils, 3);
            result.decoded = Decoded::ControlCoils;
        } else if (kind == rkInputCoil) {
            load.inputOn = bit(coils, 0);
            result.decoded = Decoded::Input;
        } else if (kind == rkFaultCoils) {
            load.faultOC = bit(coils, 0);
            load.faultOV = bit(coils, 1);
            load.faultOP = bit(coils, 2);
            load.faultOT = bit(coils, 3);
            load.faultRV = bit(coils, 4);
            load.faultUnreg = bit(coils, 5);
            // The load switches its input off on these; the front panel must say so.
            if (load.faultOV || load.faultOC || load.faultOP) {
                load.inputOn = false;
                result.inputForcedOff = true;
            }
            result.decoded = Decoded::Faults;
        }
    } else if (function == 0x03) {
        if (kind == rkModeModel && size >= 9) {
            switch (byteAt(frame, 4)) {
            case addr::WireModeCC:
                load.operationMode = ModeCC;
                break;
            case addr::WireModeCV:
                load.operationMode = ModeCV;
                break;
            case addr::WireModeCW:
                load.operationMode = ModeCW;
                break;
            case addr::WireModeCR:
                load.operationMode = ModeCR;
                break;
            default:
                break;
            }
            load.shortActive = byteAt(frame, 4) == addr::WireModeShort;
            load.modelCode = byteAt(frame, 8);
            result.decoded = Decoded::ModeModel;
        } else if (kind == rkMeasUI && size >= 11) {
            load.measV = floatAt(frame, 3);
            load.measI = floatAt(frame, 7);
            load.measP = load.measV * load.measI;
            load.measR = load.measI < 0.0001 ? 0.0 : load.measV / load.measI;
            result.decoded = Decoded::Measurements;
        } else if (kind == rkMaxLimits && size >= 15) {
            result.ccMax = floatAt(frame, 3);
            result.cvMax = floatAt(frame, 7);
            result.cwMax = floatAt(frame, 11);
            result.decoded = Decoded::Maxima;
        } else if (kind == rkPresets && size >= 19) {
            load.setValueCC = floatAt(frame, 3);
            load.setValueCV = floatAt(frame, 7);
            load.setValueCW = floatAt(frame, 11);
            load.setValueCR = floatAt(frame, 15);
            result.decoded = Decoded::Presets;
        } else if (kind == rkBattCapacity && size >= 7) {
            load.battCapacity = floatAt(frame, 3);
            result.decoded = Decoded::Capacity;
        }
    }

    return result;
}

} // namespace answer
