#pragma once
// What the platform gives the frame loop: the clock, input events and presentation.
// The headless backend advances a simulated clock by a fixed delta per frame; the SDL
// backend uses the real clock, the window and its devices.
namespace engine {

class Engine;

class Backend {
 public:
  virtual ~Backend() = default;
  virtual bool IsHeadless() const = 0;
  // Sets the engine's screen before the first frame, so a scene built before it (the
  // first scene of a run) lays itself out for the real size.
  virtual void PrepareScreen(Engine& engine) { (void)engine; }
  // Seconds of real time this frame covers (waits for the frame's turn on the desktop).
  virtual double BeginFrame(Engine& engine) = 0;
  // Reads devices into the engine's input state. Called at the start of every frame.
  virtual void PollInput(Engine& engine) { (void)engine; }
  // Shows the rendered frame.
  virtual void Present(Engine& engine) { (void)engine; }
  // The user closed the window.
  virtual bool QuitRequested() const { return false; }
};

}  // namespace engine
