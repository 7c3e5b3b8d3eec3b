#pragma once
// The one look every scene's interface shares: colours, corner radii, the soft shadow
// under panels and buttons, the font faces and sizes, and the icon glyphs. Scenes build
// their panels and buttons with the helpers below instead of choosing their own, so a
// change here restyles the whole game.
//
// Text is set in a rounded face (Debian's fonts-comfortaa) backed by DejaVu for the
// symbols it lacks; icons are glyphs of an icon font (Debian's fonts-font-awesome) in
// the same chain, so any Text can show one. A missing file is logged once and the game
// carries on with DejaVu (and buttons without icons).
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiBuilder.h"

namespace engine {

class Button;
class Image;
class Text;
class Transform;
class GameObject;

namespace theme {

// --- colours ----------------------------------------------------------------------------
inline constexpr Color kInk{0.16f, 0.17f, 0.27f, 1};      // text on light cards
inline constexpr Color kMuted{0.40f, 0.42f, 0.52f, 1};    // secondary text
inline constexpr Color kCard{1.00f, 0.98f, 0.93f, 1};     // panels and cards (opaque)
inline constexpr Color kCardDeep{0.95f, 0.90f, 0.80f, 1}; // a well inside a card
inline constexpr Color kBackdrop{0.10f, 0.12f, 0.22f, 0.62f};  // behind a modal card
inline constexpr Color kShadow{0.05f, 0.06f, 0.14f, 0.38f};
inline constexpr Color kBlue{0.25f, 0.58f, 0.92f, 1};
inline constexpr Color kGreen{0.33f, 0.74f, 0.36f, 1};
inline constexpr Color kOrange{0.98f, 0.55f, 0.22f, 1};
inline constexpr Color kRed{0.92f, 0.33f, 0.33f, 1};
inline constexpr Color kGrey{0.56f, 0.60f, 0.68f, 1};
inline constexpr Color kPurple{0.60f, 0.44f, 0.86f, 1};
inline constexpr Color kGold{0.99f, 0.78f, 0.20f, 1};
inline constexpr Color kPink{0.96f, 0.48f, 0.68f, 1};
inline constexpr Color kTeal{0.20f, 0.72f, 0.70f, 1};
inline constexpr Color kWhite{1, 1, 1, 1};
inline constexpr Color kLocked{0.74f, 0.76f, 0.82f, 1};   // a level or item not open yet

// --- shapes -----------------------------------------------------------------------------
inline constexpr int kPanelRadius = 24;
inline constexpr int kButtonRadius = 18;
inline constexpr int kChipRadius = 12;
// The shadow falls a little down and spreads `kShadowSoftness` layout units.
inline constexpr float kShadowSoftness = 10;
inline constexpr Vector2 kShadowOffset{0, -4};

// --- type -------------------------------------------------------------------------------
inline constexpr int kTitleSize = 32;
inline constexpr int kHeadingSize = 26;
inline constexpr int kBodySize = 22;
inline constexpr int kButtonSize = 20;
inline constexpr int kSmallSize = 16;
inline constexpr const char* kTextFacePath = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf";
inline constexpr const char* kBoldFacePath = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";
inline constexpr const char* kIconFacePath = "/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf";

// Where the interface's faces are read from.
struct FontFaces {
  std::string text = kTextFacePath;
  std::string bold = kBoldFacePath;
  std::string plain = Font::kDefaultPath;      // backs the rounded face up, or stands in for it
  std::string plainBold = Font::kDefaultBoldPath;
  std::string icons = kIconFacePath;
};
// The interface's font: the rounded face, DejaVu behind it, the icons behind both.
// Falls back to DejaVu alone (saying so in the log) when the rounded face is missing;
// null only when no face at all can be read.
FontPtr LoadInterfaceFont(bool bold, const FontFaces& faces = {});

// --- icons ------------------------------------------------------------------------------
// Glyphs of the icon face, by what they mean on a button.
enum class Icon : uint32_t {
  None = 0,
  Back = 0xF053,      // chevron left
  Next = 0xF054,      // chevron right
  Close = 0xF00D,
  Check = 0xF00C,
  Lock = 0xF023,
  Play = 0xF04B,
  Pause = 0xF04C,
  Retry = 0xF01E,
  Home = 0xF015,
  Star = 0xF005,
  Heart = 0xF004,
  Music = 0xF001,
  Sound = 0xF028,
  Bolt = 0xF0E7,
  Games = 0xF11B,     // game pad
  Puzzle = 0xF12E,
  Brush = 0xF1FC,
  Camera = 0xF030,
  Share = 0xF1E0,
  Cloud = 0xF0C2,
  Sun = 0xF185,
  Moon = 0xF186,
  Clock = 0xF017,
  Exit = 0xF08B,
  Mic = 0xF130,
  Shirt = 0xF0D0,     // magic wand: a new look
  Island = 0xF1BB,    // tree
  Undo = 0xF0E2,
  Redo = 0xF01E,
  Trash = 0xF1F8,
  ZoomIn = 0xF00E,
  ZoomOut = 0xF010,
  Fit = 0xF065,
  Question = 0xF128,
  Comment = 0xF075,
  Send = 0xF1D8,
  Save = 0xF0C7,
  Copy = 0xF0C5,
  Download = 0xF019,
  Coin = 0xF111,
  Roar = 0xF0A1,      // bullhorn
  Stomp = 0xF1B0,     // paw
  Sleep = 0xF236,     // bed
  Charge = 0xF135,    // rocket
  Eat = 0xF0F5,       // cutlery
  Hunt = 0xF05B,      // crosshairs
  Image = 0xF03E,
  Plus = 0xF067,
};
std::string IconText(Icon icon);

// --- pictures ---------------------------------------------------------------------------
// Rounded shapes drawn once per size and kept for the engine's life.
class ThemeArt final : public EngineSystem {
 public:
  explicit ThemeArt(Engine& engine) : engine_(&engine) {}
  // White, a faint top-to-bottom shade and a darker rim; tinted by the Image colour.
  SpritePtr Rounded(int width, int height, int radius);
  SpritePtr Circle(int size) { return Rounded(size, size, size / 2); }
  // The soft shadow of a rounded shape of that size: `softness` pixels of fall-off on
  // every side, so the picture is that much larger than the shape.
  SpritePtr Shadow(int width, int height, int radius, int softness);
  // A round badge of `size` pixels: a shaded disc of `fill` with the icon in `ink`,
  // struck through when `crossed` (a switched-off sound). For images whose picture is
  // swapped as a whole; an empty disc when the icon face is missing.
  SpritePtr Badge(int size, Color fill, Icon icon, Color ink = kWhite, bool crossed = false) {
    return IconPicture(size, size / 2, fill, icon, ink, crossed);
  }
  // The same with corners of `radius`: an app-style icon tile.
  SpritePtr IconPicture(int size, int radius, Color fill, Icon icon, Color ink = kWhite, bool crossed = false);

 private:
  std::map<std::tuple<int, int, int>, SpritePtr> rounded_;
  std::map<std::tuple<int, int, int, int>, SpritePtr> shadows_;
  Engine* engine_ = nullptr;
};

// --- building ---------------------------------------------------------------------------
// Puts the soft shadow and the rounded picture of `radius` on an image of `size`.
void Style(Image* image, Vector2 size, int radius = kPanelRadius, bool shadow = true);
// An opaque rounded card that takes the touches on it.
Image* MakePanel(const std::string& name, Transform* parent, const UiRect& rect, Color color = kCard,
                 int radius = kPanelRadius);
// A full-screen backdrop that dims the scene and takes every touch: the parent of a
// modal card.
GameObject* MakeBackdrop(const std::string& name, Transform* parent);
// A rounded button: a label ("Text") in the bold face, white on strong colours and ink
// on light ones, and an optional icon ("Icon") before it (or alone, larger, when the
// label is empty).
Button* MakeButton(const std::string& name, Transform* parent, const UiRect& rect, Color color,
                   const std::string& label, int fontSize = kButtonSize, Icon icon = Icon::None);
// A tile: the icon large above a small caption ("Text") - for rows of many choices.
Button* MakeTile(const std::string& name, Transform* parent, const UiRect& rect, Color color,
                 const std::string& label, Icon icon, int fontSize = kSmallSize);
// A title: bold, ink by default, shrinking to fit its box rather than running out of it.
Text* MakeTitle(const std::string& name, Transform* parent, const UiRect& rect, const std::string& text,
                int fontSize = kTitleSize, Color color = kInk);
// An icon glyph on its own (no touches).
Text* MakeIcon(const std::string& name, Transform* parent, const UiRect& rect, Icon icon, int fontSize,
               Color color = kWhite);
// Whether a colour wants dark text on it.
bool IsLight(Color color);

}  // namespace theme
}  // namespace engine
