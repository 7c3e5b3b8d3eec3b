#pragma once
// The system clipboard (text only). The SDL backend provides the desktop's; headless
// runs and tests keep the text in memory.
#include <string>

namespace engine {

class ClipboardBackend {
 public:
  virtual ~ClipboardBackend() = default;
  /// False when the text could not be placed on the clipboard.
  virtual bool SetText(const std::string& text) = 0;
  /// The clipboard's text; empty when it holds none.
  virtual std::string GetText() const = 0;
};

class MemoryClipboard final : public ClipboardBackend {
 public:
  bool SetText(const std::string& text) override {
    text_ = text;
    return true;
  }
  std::string GetText() const override { return text_; }

 private:
  std::string text_;
};

}  // namespace engine
