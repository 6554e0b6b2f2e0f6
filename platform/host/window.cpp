/*
 * Shows the emulated machine's screen in an SDL window and turns the user's keys, wheel and mouse
 * buttons into BIOS key words and mouse driver calls. After open, the owner calls service again
 * and again: each call drains the SDL event queue, then repaints if the window was disturbed or
 * the machine's screen differs from the copy kept at the last repaint. Screen state comes from the
 * shared MachineSegment returned by machine(). repaint also records where the picture lies in the
 * window, and toScreen needs that to place the pointer, so pointer positions are ignored until a
 * first repaint has succeeded.
 */
#include "platform/host/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/bios/bios.h"
#include "platform/bios/keys.h"
#include "platform/charset/cp437.h"
#include "platform/host/screen_image.h"
#include "platform/mouse/mouse.h"

#ifdef IK_SANITIZED
// The session bus library (used by SDL) keeps a buffer for the life of the process that the leak checker
// sees unreferenced.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

namespace host {
namespace {

constexpr std::uint64_t kFrameMs = 16;  // about 60 repaints a second
constexpr int kDefaultScale = 2;

// PC/AT scan codes (set 1 make codes) of the keys by their place on the keyboard.
constexpr std::pair<SDL_Scancode, std::uint8_t> kScanCodes[] = {
    {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03}, {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05}, {SDL_SCANCODE_5, 0x06}, {SDL_SCANCODE_6, 0x07}, {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09}, {SDL_SCANCODE_9, 0x0A}, {SDL_SCANCODE_0, 0x0B}, {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D}, {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_E, 0x12}, {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14}, {SDL_SCANCODE_Y, 0x15}, {SDL_SCANCODE_U, 0x16}, {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18}, {SDL_SCANCODE_P, 0x19}, {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_KP_ENTER, 0x1C},
    {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_S, 0x1F}, {SDL_SCANCODE_D, 0x20}, {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22}, {SDL_SCANCODE_H, 0x23}, {SDL_SCANCODE_J, 0x24}, {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26}, {SDL_SCANCODE_SEMICOLON, 0x27}, {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29}, {SDL_SCANCODE_BACKSLASH, 0x2B}, {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_X, 0x2D}, {SDL_SCANCODE_C, 0x2E}, {SDL_SCANCODE_V, 0x2F}, {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31}, {SDL_SCANCODE_M, 0x32}, {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34}, {SDL_SCANCODE_SLASH, 0x35}, {SDL_SCANCODE_KP_DIVIDE, 0x35},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_SPACE, 0x39}, {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C}, {SDL_SCANCODE_F3, 0x3D}, {SDL_SCANCODE_F4, 0x3E}, {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40}, {SDL_SCANCODE_F7, 0x41}, {SDL_SCANCODE_F8, 0x42}, {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44}, {SDL_SCANCODE_HOME, 0x47}, {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_UP, 0x48}, {SDL_SCANCODE_KP_8, 0x48}, {SDL_SCANCODE_PAGEUP, 0x49},
    {SDL_SCANCODE_KP_9, 0x49}, {SDL_SCANCODE_KP_MINUS, 0x4A}, {SDL_SCANCODE_LEFT, 0x4B},
    {SDL_SCANCODE_KP_4, 0x4B}, {SDL_SCANCODE_KP_5, 0x4C}, {SDL_SCANCODE_RIGHT, 0x4D},
    {SDL_SCANCODE_KP_6, 0x4D}, {SDL_SCANCODE_KP_PLUS, 0x4E}, {SDL_SCANCODE_END, 0x4F},
    {SDL_SCANCODE_KP_1, 0x4F}, {SDL_SCANCODE_DOWN, 0x50}, {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_PAGEDOWN, 0x51}, {SDL_SCANCODE_KP_3, 0x51}, {SDL_SCANCODE_INSERT, 0x52},
    {SDL_SCANCODE_KP_0, 0x52}, {SDL_SCANCODE_DELETE, 0x53}, {SDL_SCANCODE_KP_PERIOD, 0x53},
};

// Keys outside the table, such as F11 or the Shift keys themselves, give nullopt, and the key
// event then stuffs no word. Several keys may share one code: keypad 7 and Home are both 0x47.
std::optional<std::uint8_t> pcScanCode(SDL_Scancode code) {
  for (auto [sdl, pc] : kScanCodes)
    if (sdl == code) return pc;
  return std::nullopt;
}

// Letters take the user's keyboard layout (the letter the key types), everything else its place.
std::optional<std::uint8_t> pcScanCodeOf(const SDL_Keysym& key) {
  // SDL numbers both the letter keycodes and the letter scancodes in alphabetical order without
  // gaps, so the offset carries over. On a French layout the key in the Q place yields SDLK_a,
  // hence SDL_SCANCODE_A and 0x1E, not the 0x10 of its place; Ctrl+A then follows the key's label.
  if (key.sym >= SDLK_a && key.sym <= SDLK_z)
    return pcScanCode(static_cast<SDL_Scancode>(SDL_SCANCODE_A + (key.sym - SDLK_a)));
  return pcScanCode(key.scancode);
}

// The two Shift keys keep separate flags, while KMOD_CTRL and KMOD_ALT each match the left or the
// right key.
std::uint8_t shiftFlagsOf(std::uint16_t mod) {
  std::uint8_t flags = 0;
  if (mod & KMOD_RSHIFT) flags |= bios::kRightShift;
  if (mod & KMOD_LSHIFT) flags |= bios::kLeftShift;
  if (mod & KMOD_CTRL) flags |= bios::kCtrl;
  if (mod & KMOD_ALT) flags |= bios::kAlt;
  return flags;
}

// Keys whose character comes as text input: printable keys without Ctrl or Alt, and the keypad's digits
// while Num Lock is on and its operators always.
bool typesText(const SDL_Keysym& key) {
  // With Ctrl or Alt held the key must go by scan code, since the shift flags decide its key word.
  if (key.mod & (KMOD_CTRL | KMOD_ALT)) return false;
  // Keycodes 32 to 126 are the printable ASCII characters. Enter, Tab, Escape and Backspace lie
  // below 32 and Delete is 127, so they go the scan code way.
  if (key.sym >= 32 && key.sym < 127) return true;
  switch (key.scancode) {
    case SDL_SCANCODE_KP_DIVIDE: case SDL_SCANCODE_KP_MULTIPLY: case SDL_SCANCODE_KP_MINUS:
    case SDL_SCANCODE_KP_PLUS:
      return true;
    case SDL_SCANCODE_KP_0: case SDL_SCANCODE_KP_1: case SDL_SCANCODE_KP_2: case SDL_SCANCODE_KP_3:
    case SDL_SCANCODE_KP_4: case SDL_SCANCODE_KP_5: case SDL_SCANCODE_KP_6: case SDL_SCANCODE_KP_7:
    case SDL_SCANCODE_KP_8: case SDL_SCANCODE_KP_9: case SDL_SCANCODE_KP_PERIOD:
      // With Num Lock off these keys act as Home, the arrows and so on, and are sent by scan code.
      return (key.mod & KMOD_NUM) != 0;
    default:
      return false;
  }
}

// The 64-bit counter does not wrap, so differences between two readings stay valid however long
// the run lasts.
std::uint64_t nowMs() { return SDL_GetTicks64(); }

}  // namespace

std::unique_ptr<Window> Window::open(const DisplayProfile& profile, int scale, std::string& error) {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A variable set to an empty string counts as unset.
  if (!(x11 && *x11) && !(wayland && *wayland)) {
    error = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return nullptr;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<Window> w(new Window);
  SDL_DisplayMode desktop{};
  // If the desktop size cannot be read, the default scale stands.
  int fits = kDefaultScale;
  if (SDL_GetDesktopDisplayMode(0, &desktop) == 0)
    fits = std::max(1, std::min(desktop.w / profile.width, desktop.h / profile.height));
  // A scale given by the caller is used as it is, even if the window outgrows the desktop.
  // Otherwise the default is lowered to what fits: a 640x350 profile on a 1024x768 desktop gives
  // min(1, 2) = 1, and on 1920x1080 it gives 3, held down to 2.
  int windowScale = scale > 0 ? scale : std::min(kDefaultScale, fits);
  w->window_ = SDL_CreateWindow("Inkstead", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                profile.width * windowScale, profile.height * windowScale, 0);
  // No renderer is tried without a window, so the one test below catches either failure, and the
  // early return lets the destructor free whatever was made.
  if (w->window_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, 0);
  if (!w->renderer_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  // handleEvent relies on SDL_TEXTINPUT for printable keys, and those events arrive only while
  // text input is on.
  SDL_StartTextInput();
  return w;
}

// SDL itself stays initialised until the process ends: the host opens one window a run, and SDL_Quit would
// unload the display libraries, leaving what they still hold to look like leaks of no known origin.
Window::~Window() {
  // The order matters: a renderer frees its textures when destroyed, so the texture must go first,
  // and the window last. The null tests serve a window that open gave up halfway.
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

// Returns false once the user asks to close the window, leaving later events in the queue. With
// takeInput false, input events are still drained but dropped, so they do not turn up later as
// stale keys or clicks.
bool Window::service(bool takeInput) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) return false;
    handleEvent(event, takeInput);
  }
  std::uint64_t now = nowMs();
  // The limit covers the comparison as well as the repaint, so frequent calls stay cheap. Events
  // above are handled on every call regardless.
  if (shownWidth_ > 0 && now - lastPaintMs_ < kFrameMs) return true;  // the first frame is due at once
  if (exposed_ || screenChanged()) {
    // The state is copied before drawing: a change made while the picture is being rendered then
    // still differs from the copy and brings another repaint.
    remember();
    repaint();
    exposed_ = false;
  }
  lastPaintMs_ = now;
  return true;
}

void Window::handleEvent(const SDL_Event& event, bool takeInput) {
  if (event.type == SDL_WINDOWEVENT) {
    // Any window event, not just an exposure, forces a repaint at the next due frame.
    exposed_ = true;
    return;
  }
  if (!takeInput) return;
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const SDL_Keysym& key = event.key.keysym;
      std::uint8_t shift = shiftFlagsOf(key.mod);
      // Set for releases too, before the return below, so that letting go of Shift, Ctrl or Alt
      // clears its flag.
      bios::setShiftFlags(shift);
      // A printable key also produces a text event; stuffing it here as well would enter it twice.
      if (event.type != SDL_KEYDOWN || typesText(key)) return;
      std::optional<std::uint8_t> scan = pcScanCodeOf(key);
      if (!scan) return;
      if (std::optional<std::uint16_t> word = bios::keyFromScan(*scan, shift)) bios::stuffKey(*word);
      return;
    }
    case SDL_TEXTINPUT: {
      std::string text;
      // One event can carry several characters, and a failed conversion drops them all.
      if (!charset::utf8ToCp437(event.text.text, text)) return;  // a character the PC cannot type
      for (char c : text)
        if (std::optional<bios::KeyStroke> key = bios::keyFromChar(static_cast<std::uint8_t>(c)))
          bios::stuffKey(key->word);
      return;
    }
    case SDL_MOUSEMOTION: {
      int x = 0, y = 0;
      if (toScreen(event.motion.x, event.motion.y, x, y)) mouse::movePointer(x, y);
      return;
    }
    case SDL_MOUSEWHEEL: {
      // SDL counts turns away from the user as positive and reverses the sign for a flipped wheel.
      // turnWheel takes turns towards the user as positive, so a plain wheel.y of 1 becomes -1.
      const int away = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
      mouse::turnWheel(-away);
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      std::uint16_t button = event.button.button == SDL_BUTTON_LEFT    ? mouse::kLeftButton
                             : event.button.button == SDL_BUTTON_RIGHT ? mouse::kRightButton
                                                                       : 0;
      // Buttons other than left and right are ignored.
      if (!button) return;
      int x = 0, y = 0;
      // The pointer moves first so that the press or release happens at the spot clicked, even if
      // no motion event came before it.
      if (toScreen(event.button.x, event.button.y, x, y)) mouse::movePointer(x, y);
      if (event.type == SDL_MOUSEBUTTONDOWN) mouse::pressButton(button);
      else mouse::releaseButton(button);
      return;
    }
    default:
      return;
  }
}

// Window pixels to screen pixels, clamped to the screen; false before the first repaint.
bool Window::toScreen(int windowX, int windowY, int& x, int& y) const {
  // A zero size would also divide by zero below.
  if (shownWidth_ <= 0 || shownHeight_ <= 0) return false;
  const DisplayProfile& profile = machine()->profile;
  // Multiplying before dividing keeps the precision of whole numbers: with 640 pixels shown 1280
  // wide from left 0, window x 1279 gives 1279 * 640 / 1280 = 639. Points in the black margins are
  // clamped to the nearest edge.
  x = std::clamp((windowX - left_) * textureWidth_ / shownWidth_, 0, profile.width - 1);
  y = std::clamp((windowY - top_) * textureHeight_ / shownHeight_, 0, profile.height - 1);
  return true;
}

bool Window::screenChanged() const {
  const MachineSegment& m = *machine();
  // A switch between text and graphics counts as a change by itself, as the two modes are compared
  // by different fields.
  if (m.video.graphicsOn != graphicsOn_) return true;
  // Text mode compares the whole text buffer; the pointer fields and frameCount play no part.
  if (!m.video.graphicsOn) return std::memcmp(m.textScreen, textScreen_, sizeof textScreen_) != 0;
  // Graphics mode trusts frameCount for the picture, so drawing that does not change it stays
  // unseen until something else triggers a repaint.
  return m.frameCount != frameCount_ || m.mouse.x != pointerX_ || m.mouse.y != pointerY_ ||
         m.mouse.hideLevel != hideLevel_ || m.mouse.shapeIndex != shapeIndex_;
}

void Window::remember() {
  const MachineSegment& m = *machine();
  graphicsOn_ = m.video.graphicsOn;
  frameCount_ = m.frameCount;
  pointerX_ = m.mouse.x;
  pointerY_ = m.mouse.y;
  hideLevel_ = m.mouse.hideLevel;
  shapeIndex_ = m.mouse.shapeIndex;
  std::memcpy(textScreen_, m.textScreen, sizeof textScreen_);
}

void Window::repaint() {
  RgbImage image = renderScreen(*machine());
  if (image.width <= 0 || image.height <= 0) return;
  // The texture is kept between frames and replaced when the picture size changes, for instance on
  // a mode switch. Its size is recorded only after creation succeeds, and a null texture_ makes
  // the next repaint try again.
  if (!texture_ || image.width != textureWidth_ || image.height != textureHeight_) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, image.width,
                                 image.height);
    if (!texture_) return;
    textureWidth_ = image.width;
    textureHeight_ = image.height;
  }
  // The last argument is the bytes per row: three per pixel, rows packed without padding.
  SDL_UpdateTexture(texture_, nullptr, image.pixels.data(), image.width * 3);

  // The screen at the window's scale, centred; a screen taller than the profile's (a text screen on a
  // 350-line display) is shrunk to fit.
  int windowWidth = 0, windowHeight = 0;
  SDL_GetRendererOutputSize(renderer_, &windowWidth, &windowHeight);
  // Whole-number scales keep all pixels the same size. The lower bound of 1 matters when the
  // picture exceeds the window and the division gives 0.
  int scale = std::max(1, std::min(windowWidth / image.width, windowHeight / image.height));
  shownWidth_ = image.width * scale;
  shownHeight_ = image.height * scale;
  if (shownWidth_ > windowWidth || shownHeight_ > windowHeight) {
    // A 640x400 picture in a 640x350 window gets fit 0.875 and is shown as 560x350, with left_ 40
    // and top_ 0.
    double fit = std::min(double(windowWidth) / image.width, double(windowHeight) / image.height);
    shownWidth_ = static_cast<int>(image.width * fit);
    shownHeight_ = static_cast<int>(image.height * fit);
  }
  left_ = (windowWidth - shownWidth_) / 2;
  top_ = (windowHeight - shownHeight_) / 2;
  SDL_Rect target{left_, top_, shownWidth_, shownHeight_};
  // Black fills the margins. The whole window is drawn anew each time because the back buffer's
  // contents are undefined after a present.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  SDL_RenderPresent(renderer_);
}

}  // namespace host
