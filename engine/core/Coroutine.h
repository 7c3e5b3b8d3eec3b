#pragma once
// Coroutines: a behaviour method returning Coroutine is started with StartCoroutine and
// resumed by the frame loop at the point its awaited condition says:
//
//   Coroutine Logo::Run() {
//     co_await WaitForSeconds(5);       // scaled time; paused while the time scale is 0
//     co_await NextFrame();
//     co_await Other();                 // runs a nested coroutine to its end
//   }
//
// A coroutine ends when its behaviour's object is destroyed or deactivated, or through
// StopCoroutine/StopAllCoroutines; its frame (and every local) is destroyed then.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

class Behaviour;

struct CoroutineWait {
  enum class Kind { None, NextFrame, Seconds, RealSeconds, EndOfFrame, FixedUpdate, Until };
  Kind kind = Kind::None;
  double until = 0;
  int frame = 0;  // frame of suspension
  std::function<bool()> predicate;
};

struct CoroutineState;

class Coroutine {
 public:
  struct promise_type {
    CoroutineState* state = nullptr;
    std::coroutine_handle<promise_type> continuation;

    Coroutine get_return_object() { return Coroutine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Coroutine() = default;
  explicit Coroutine(Handle h) : h_(h) {}
  Coroutine(Coroutine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Coroutine& operator=(Coroutine&& o) noexcept;
  Coroutine(const Coroutine&) = delete;
  ~Coroutine();

  // Awaiting a Coroutine runs it as a nested routine to its end.
  struct NestedAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}
  };
  NestedAwaiter operator co_await() && { return NestedAwaiter{h_}; }

  Handle Release() {
    Handle h = h_;
    h_ = {};
    return h;
  }

 private:
  Handle h_;
};

struct CoroutineState {
  uint64_t id = 0;
  Behaviour* owner = nullptr;  // checked through ownerLife
  std::shared_ptr<void> ownerLife;
  Coroutine::Handle root;
  Coroutine::Handle leaf;
  CoroutineWait wait;
  bool done = false;
  bool running = false;
  bool stopRequested = false;
};

// What StartCoroutine returns: lets the starter stop it or ask whether it ended.
class CoroutineHandle {
 public:
  CoroutineHandle() = default;
  explicit CoroutineHandle(std::weak_ptr<CoroutineState> s) : state_(std::move(s)) {}
  bool IsDone() const;
  explicit operator bool() const { return !state_.expired(); }
  const std::weak_ptr<CoroutineState>& state() const { return state_; }

 private:
  std::weak_ptr<CoroutineState> state_;
};

// Awaitables. Each may be awaited only inside a coroutine started by StartCoroutine.
struct WaitAwaiter {
  CoroutineWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Coroutine::Handle h);
  void await_resume() const noexcept {}
};
// Resumes on the next frame, after Update.
WaitAwaiter NextFrame();
// Scaled game seconds: paused while the time scale is 0.
WaitAwaiter WaitForSeconds(float seconds);
// Real seconds, ignoring the time scale.
WaitAwaiter WaitForSecondsRealtime(float seconds);
// Resumes at the end of this frame, after rendering.
WaitAwaiter WaitForEndOfFrame();
// Resumes after the next fixed step.
WaitAwaiter WaitForFixedUpdate();
// Checked once per frame after Update, starting next frame.
WaitAwaiter WaitUntil(std::function<bool()> predicate);
WaitAwaiter WaitWhile(std::function<bool()> predicate);
// Until a coroutine started elsewhere has ended.
WaitAwaiter WaitFor(const CoroutineHandle& other);

}  // namespace engine
