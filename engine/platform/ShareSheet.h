#pragma once
// The system's share sheet: the player picks where a text (and a picture) goes. A phone
// has its own; on the desktop whoever draws the interface shows a stand-in dialog, and
// headless runs keep what was shared for tests to read.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/PixelImage.h"

namespace engine {

struct ShareRequest {
  std::string subject;
  std::string text;
  /// Title of the chooser the player picks a target from.
  std::string chooserTitle;
  /// A picture to share along with the text (a screenshot); shared by value.
  std::optional<PixelImage> picture;
};

/// Receives share requests on the main thread. Sharing never reports back: the game
/// goes on whatever the player picks.
class ShareSheet {
 public:
  virtual ~ShareSheet() = default;
  virtual void Share(const ShareRequest& request) = 0;
};

/// Keeps every request: the default until a desktop dialog takes over.
class RecordingShareSheet final : public ShareSheet {
 public:
  void Share(const ShareRequest& request) override { shared.push_back(request); }
  std::vector<ShareRequest> shared;
};

}  // namespace engine
