/*
 * Moves control between coroutine frames and records what a suspended one waits for. A nested
 * coroutine shares its parent's state, whose leaf names the innermost frame; that is the one the
 * engine resumes. The wait functions fill in a CoroutineWait, which await_suspend stores in the
 * state for the engine's frame loop to test.
 */
#include "engine/core/Coroutine.h"

#include <exception>

#include "engine/core/Engine.h"

namespace engine {

std::coroutine_handle<> Coroutine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  auto& p = h.promise();
  if (p.continuation) {
    // The parent becomes the leaf again before control jumps to it, so a wait it makes next
    // resumes the parent and not the finished child.
    if (p.state) p.state->leaf = p.continuation;
    return p.continuation;
  }
  if (p.state) p.state->done = true;
  return std::noop_coroutine();
}

// The exception stops here: the coroutine then reaches its final suspend, so a parent carries on
// as if the child had ended normally.
void Coroutine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("Coroutine failed: ") + e.what());
  } catch (...) {
    Log::Error("Coroutine failed with an unknown exception");
  }
}

Coroutine& Coroutine::operator=(Coroutine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = {};
  }
  return *this;
}

Coroutine::~Coroutine() {
  if (h_) h_.destroy();
}

std::coroutine_handle<> Coroutine::NestedAwaiter::await_suspend(Handle parent) noexcept {
  child.promise().state = parent.promise().state;
  child.promise().continuation = parent;
  if (parent.promise().state) parent.promise().state->leaf = child;
  return child;
}

bool CoroutineHandle::IsDone() const {
  auto s = state_.lock();
  // An expired state counts as done, because RunCoroutines erases finished entries.
  return !s || s->done || s->stopRequested;
}

void WaitAwaiter::await_suspend(Coroutine::Handle h) {
  CoroutineState* s = h.promise().state;
  if (!s) {
    Log::Error("A coroutine awaited outside StartCoroutine; it will never resume");
    return;
  }
  s->wait = std::move(wait);
}

namespace {
WaitAwaiter Make(CoroutineWait::Kind kind, double until = 0, std::function<bool()> pred = {}) {
  WaitAwaiter a;
  a.wait.kind = kind;
  a.wait.until = until;
  a.wait.predicate = std::move(pred);
  Engine* e = Engine::Current();
  a.wait.frame = e ? e->time().frameCount : 0;
  return a;
}
}  // namespace

WaitAwaiter NextFrame() { return Make(CoroutineWait::Kind::NextFrame); }
WaitAwaiter WaitForSeconds(float seconds) {
  Engine* e = Engine::Current();
  // The deadline is fixed when this is called, not at co_await: at time 10, waiting 2 seconds
  // gives 12.
  return Make(CoroutineWait::Kind::Seconds, (e ? e->time().time : 0) + seconds);
}
WaitAwaiter WaitForSecondsRealtime(float seconds) {
  Engine* e = Engine::Current();
  return Make(CoroutineWait::Kind::RealSeconds, (e ? e->time().realtimeSinceStartup : 0) + seconds);
}
WaitAwaiter WaitForEndOfFrame() { return Make(CoroutineWait::Kind::EndOfFrame); }
WaitAwaiter WaitForFixedUpdate() { return Make(CoroutineWait::Kind::FixedUpdate); }
WaitAwaiter WaitUntil(std::function<bool()> predicate) {
  return Make(CoroutineWait::Kind::Until, 0, std::move(predicate));
}
WaitAwaiter WaitWhile(std::function<bool()> predicate) {
  return Make(CoroutineWait::Kind::Until, 0, [p = std::move(predicate)] { return !p(); });
}
WaitAwaiter WaitFor(const CoroutineHandle& other) {
  return Make(CoroutineWait::Kind::Until, 0, [other] { return other.IsDone(); });
}

}  // namespace engine
