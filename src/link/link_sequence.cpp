#include "link/link_sequence.h"

#include "link/request_engine.h"

std::coroutine_handle<> LinkSequence::FinalAwaiter::await_suspend(Handle h) noexcept
{
    promise_type &p = h.promise();
    if (p.parent)
        return p.parent; // a step of several frames is through: its sequence goes on
    // The outermost sequence is through: the engine lets go of the line and of its frame.
    RequestEngine *engine = p.engine;
    const std::uint64_t run = p.run;
    const std::exception_ptr error = p.error;
    h.destroy();
    if (engine != nullptr)
        engine->sequenceDone(run, error);
    return std::noop_coroutine();
}

void LinkSequence::RequestAwaiter::await_suspend(Handle h)
{
    RequestEngine *engine = h.promise().engine;
    const std::uint64_t run = h.promise().run;
    reply = std::make_shared<LinkReply>(request.frame, request.kind);
    QObject::connect(reply.get(), &LinkReply::finished, engine,
                     [engine, run, h] { engine->resumeStep(run, h); });
    engine->sendFor(run, request, reply);
}

void LinkSequence::PauseAwaiter::await_suspend(Handle h)
{
    h.promise().engine->pauseFor(h.promise().run, pause.ms, h);
}

std::coroutine_handle<> LinkSequence::ChildAwaiter::await_suspend(Handle parent) noexcept
{
    child.promise().engine = parent.promise().engine;
    child.promise().run = parent.promise().run;
    child.promise().parent = parent;
    return child;
}

void LinkSequence::ChildAwaiter::await_resume()
{
    if (child && child.promise().error)
        std::rethrow_exception(child.promise().error);
}
