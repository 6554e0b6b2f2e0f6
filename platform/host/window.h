// The machine's screen in a window of the host (SDL2), and the window's keyboard and mouse fed into the
// machine segment as the PC's keyboard and mouse driver would see them.
//
// The window shows the framebuffer (or the text screen while graphics mode is off) at an integer scale,
// with the mouse pointer composited when it is painted; it repaints about 60 times a second, and only
// when the frame count, the pointer or the text screen changed. Keys become BIOS key words in the
// keyboard ring with the shift flags kept current; typed text arrives as CP437 characters.
#pragma once

#include <memory>
#include <string>

#include "platform/host/machine.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace host {

class Window {
 public:
  // Opens a window for the display profile at `scale` (0: 2, or the largest scale that fits the desktop).
  // Null with a message when there is no display or SDL cannot open a window.
  static std::unique_ptr<Window> open(const DisplayProfile& profile, int scale, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Handles the window's events (feeding keys and mouse into the machine when `takeInput`) and repaints
  // when the screen changed and a frame is due. False once the user has closed the window.
  bool service(bool takeInput);

 private:
  Window() = default;
  void handleEvent(const SDL_Event& event, bool takeInput);
  bool screenChanged() const;
  void remember();
  void repaint();
  bool toScreen(int windowX, int windowY, int& x, int& y) const;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureWidth_ = 0, textureHeight_ = 0;
  int left_ = 0, top_ = 0, shownWidth_ = 0, shownHeight_ = 0;  // where the screen lies in the window
  std::uint64_t lastPaintMs_ = 0;
  bool exposed_ = true;

  // What the last repaint showed.
  std::uint32_t frameCount_ = 0;
  std::uint16_t graphicsOn_ = 0;
  std::int16_t pointerX_ = 0, pointerY_ = 0, hideLevel_ = 0;
  std::uint16_t shapeIndex_ = 0;
  std::uint16_t textScreen_[kTextRows][kTextColumns] = {};
};

}  // namespace host
