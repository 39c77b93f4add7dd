#pragma once
// LinkSequence: a multi-frame action on the load, written as a coroutine that reads like the steps
// it implements. The request engine runs it when the line is free, and it holds the line from its
// first frame to its last; the poll and every other action wait until it returns.
//
//     LinkSequence DischargeRun::startSequence()
//     {
//         // 1. the load's own end voltage and capacity are cleared
//         co_await m_engine.request(frame::setBatteryVoltageCapacity(a, 0, 0), rkWriteAck, 160);
//         // 2. the input goes on, 3. the current settles for 500 ms
//         co_await m_engine.request(frame::writeCommand(a, addr::CmdInputOn), rkWriteAck, 160);
//         co_await LinkPause{500};
//     }
//
// A sequence can only await what the engine gives it: a request (its reply, finished or failed,
// comes back from the co_await), a pause, or another sequence (a step of several frames, run on the
// same hold). Every step ends in the engine, which resumes the sequence only while its owner lives
// and the close has not begun; otherwise the sequence ends there, its frame is destroyed, and
// nothing of its owner runs any more. A sequence therefore must not touch its owner after a step
// through anything but `this` as captured at the start (which is valid whenever it is resumed).

#include "link/link_reply.h"

#include <QByteArray>

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

class RequestEngine;

// One request of a sequence: its frame, the answer it expects, and how long the sequence waits for
// that answer before its next step (stretched to the wire time of request and answer).
struct LinkRequest
{
    QByteArray frame;
    RequestKind kind = rkWriteAck;
    int waitMs = 0;
};

// A timed step: the sequence keeps the line and goes on after `ms`.
struct LinkPause
{
    int ms = 0;
};

class LinkSequence
{
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter
    {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct RequestAwaiter
    {
        LinkRequest request;
        Reply reply;
        bool await_ready() const noexcept { return false; }
        void await_suspend(Handle h);
        Reply await_resume() { return std::move(reply); }
    };

    struct PauseAwaiter
    {
        LinkPause pause;
        bool await_ready() const noexcept { return false; }
        void await_suspend(Handle h);
        void await_resume() const noexcept {}
    };

    struct ChildAwaiter
    {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume();
        ~ChildAwaiter()
        {
            if (child)
                child.destroy();
        }
    };

    struct promise_type
    {
        RequestEngine *engine = nullptr;
        std::uint64_t run = 0;          // the engine's record of the outermost sequence
        std::coroutine_handle<> parent; // the sequence that awaits this one, if any
        std::exception_ptr error;

        LinkSequence get_return_object() { return LinkSequence(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }

        RequestAwaiter await_transform(LinkRequest request) { return {std::move(request), {}}; }
        PauseAwaiter await_transform(LinkPause pause) { return {pause}; }
        ChildAwaiter await_transform(LinkSequence &&child) { return {child.release()}; }
    };

    LinkSequence() = default;
    explicit LinkSequence(Handle h) : m_handle(h) {}
    LinkSequence(LinkSequence &&other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    LinkSequence &operator=(LinkSequence &&other) noexcept
    {
        if (this != &other) {
            reset();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    LinkSequence(const LinkSequence &) = delete;
    LinkSequence &operator=(const LinkSequence &) = delete;
    ~LinkSequence() { reset(); }

    bool isValid() const { return bool(m_handle); }
    Handle release() { return std::exchange(m_handle, {}); }

private:
    void reset()
    {
        if (m_handle)
            m_handle.destroy();
        m_handle = {};
    }

    Handle m_handle;
};
