#include "tests/editor_shell/session_walk.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string_view>

#include "tests/editor_shell/lyt_session.h"

namespace walk {

namespace {

namespace fs = std::filesystem;

// ---- The generator's dice ------------------------------------------------------------------------

// splitmix64: small, fast, and the same on every machine.
struct Random {
  std::uint64_t state;
  std::uint32_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
  int between(int low, int high) { return low + below(high - low + 1); }
  bool chance(int percent) { return below(100) < percent; }
};

// ---- The screen the steps aim at (the default 640 x 480 profile) ---------------------------------

// The page view below the toolbox and rulers, short of the scroll bars: at the actual and enlarged
// scales every point of it lies on the page.
constexpr int kViewLeft = 24, kViewTop = 72, kViewRight = 616, kViewBottom = 440;
constexpr int kToolY = 35;
// The centre of toolbox cell n (from 1): the cells are 34 pixels apart from x = 32.
constexpr int toolX(int cell) { return 48 + 34 * (cell - 1); }
enum Tool { kPointerCell = 1, kTextCell = 2, kFrameCell = 3, kRectangleCell = 4, kEllipseCell = 6, kLineCell = 7,
            kLineStyleCell = 8, kLinkCell = 10, kUnlinkCell = 11, kRunAroundCell = 14, kTextArtCell = 15 };

// The drivers of Choose Printer's list, in its order, and the print file each one writes.
struct Driver {
  const char* name;
  const char* extension;
};
constexpr Driver kDrivers[] = {{"FAX", "DCX"},      {"HPLASER", "PCL"}, {"HPLASPCL", "PCL"}, {"MATRIX24", "PRN"},
                               {"MATRIX9", "PRN"},  {"POSTSCRP", "PS"}, {"ROWPRINT", "PRN"}};
constexpr int kPostScript = 5, kFax = 0;

// The fixture files of drive C:, each with a first letter of its own, which the file lists jump to
// (O, P and T begin the names of the folders there: the screens, the program folder and T:).
struct Fixture {
  char letter;
  bool picture;
  bool damaged;
  const char* token;  // a word an imported text is known to hold, or ""
};
constexpr Fixture kFixtures[] = {
    {'K', true, false, ""},       // K.PCX
    {'G', true, false, ""},       // G.IMG
    {'F', true, false, ""},       // F.TIF
    {'B', true, true, ""},        // B.PCX, cut short in its header
    {'D', true, true, ""},        // D.TIF, cut short in its first strip's offsets
    {'N', false, false, "Nfixdos"},   // N.TXT, DOS line ends
    {'W', false, false, "Wfixunix"},  // W.TXT, Unix line ends
};

// Messages that mean work was lost or cannot be kept.
constexpr std::string_view kLostWork[] = {"cannot be read", "could not be locked", "cannot be made",
                                          "could not be written", "cannot be written", "was not saved"};

// ---- The model --------------------------------------------------------------------------------------

struct Word {
  std::string text;
  int frame;     // the model's frame the word was typed in
  bool atRisk;   // a step since could have changed or removed it
};

struct Bounds {
  int low = 0, high = 0;
};

// A text frame the session made: its page, and how many characters it surely takes before it is full
// (a full frame refuses more typing), of which `used` are typed.
struct Frame {
  int page;
  int room;
  int used = 0;
};

// The characters a frame of w x h pixels at the actual scale surely holds: lines of 12-point text,
// 240 twips apart, of characters at most 160 twips wide, less its margins, and half of that again.
int roomOf(int w, int h) {
  const int lines = (h * 18 - 288) / 240, perLine = (w * 18 - 288) / 160;
  return std::max(0, lines * perLine / 2);
}

enum class Mode { Pointer, TextKnown, TextUnknown, Tool };
enum class Zoom { Actual, Enlarged, Condensed };

struct Model {
  std::vector<Bounds> pages{Bounds{1, 1}};  // the start page's frame
  std::vector<Frame> frames{Frame{0, 4000}};  // the model's frames (frame 0: the start page's)
  int current = 0;                          // page index
  std::vector<Word> words;
  Mode mode = Mode::TextKnown;  // the start page's frame takes the typing
  int caretFrame = 0;           // TextKnown: the frame the caret is in, at the end of its story
  int caretWord = -1;           // the word the caret stands just after, -1 none
  Bounds selection;
  Bounds clipboard;
  bool clipboardText = false;
  int undoReach = 0;  // how many objects an Undo could take away or bring back
  std::string name;   // "" untitled
  int driver = kPostScript;
  bool dcxPort = false;  // the print dialog offers the port printed to last (kept in IK.INI): File or DCX file
  Zoom zoom = Zoom::Actual;
  bool textArtMaySelected = false;  // the document holds a text-art picture, which a selection may take in
  int names = 0;  // files made so far, for unique names
};

// What a saved document must hold.
struct Expectation {
  std::string file;
  std::vector<std::string> words;
  std::vector<Bounds> pages;
  int step;
};

struct PlannedSegment {
  Segment segment;
  std::vector<Expectation> saves;
  std::vector<std::string> printFiles;  // in drive C:
  std::vector<bool> mayFail;            // per step
};

// ---- Script pieces -------------------------------------------------------------------------------

// Polls given to a menu, dialog or message box to open and empty the keyboard before it is answered:
// some take several polls to get there.
constexpr int kOpening = 5;

// Idle polls: the editor may poll several times on its way to the state that takes the next input (a
// redraw, a composition, a box opening), and input given before it gets there goes elsewhere; polls
// cost nothing in virtual time, so each wait is generous.
std::string idle(int n) { return "idle " + std::to_string(10 * n) + "\n"; }
// A key and a wait: a click given while the editor is still redrawing after a key can pass unseen.
std::string key(std::string_view name) { return "key " + std::string(name) + "\n" + idle(2); }
// The key that ends the program for a hand-off: the polls of a wait after it would go to the next one.
std::string lastKey(std::string_view name) { return "key " + std::string(name) + "\n"; }
std::string click(int x, int y) { return "click " + std::to_string(x) + " " + std::to_string(y) + "\n" + idle(2); }
std::string drag(int x1, int y1, int x2, int y2) {
  return "drag " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " +
         std::to_string(y2) + "\n" + idle(3);
}
// Typing is shown a while after the last key: a click given before that passes unseen.
std::string type(std::string_view text) { return "type \"" + std::string(text) + "\"\n" + idle(10); }
std::string clearField() {
  std::string keys;
  for (int i = 0; i < 12; ++i) keys += key("Del");
  return keys;
}
// Alt pressed alone, held over a few polls as a hand would: a press and release inside one poll can
// pass unseen while the editor is busy redrawing.
std::string alt() { return "hold Alt\n" + idle(3) + "release Alt\n" + idle(3); }
// Alt, the title's letter, the item's letter: the bar and the pull-down each empty the keyboard as they
// open, so each waits for its key.
std::string menu(char title, char item) {
  return alt() + "key " + title + "\n" + idle(kOpening) + "key " + item + "\n" + idle(kOpening);
}
// A dialog or message box left open by a step is closed, so that the next step starts from the page.
// Esc alone would not do: on the page it is a typed key, which asks for a text frame in a message box.
// Alt opens the menu bar on the page and does nothing in a box; Esc then closes whichever is open.
std::string settle() { return idle(2) + alt() + key("Esc") + idle(kOpening); }

struct Point {
  int x, y;
};
Point pointIn(Random& r) { return {r.between(kViewLeft, kViewRight), r.between(kViewTop, kViewBottom)}; }
// A box of at least 40 x 30 pixels (or the given size) inside the page view: (x1, y1, x2, y2).
std::array<int, 4> boxIn(Random& r, int width = 40, int height = 30) {
  const int w = r.between(width, width + 200), h = r.between(height, height + 130);
  const int x = r.between(kViewLeft, kViewRight - w), y = r.between(kViewTop, kViewBottom - h);
  return {x, y, x + w, y + h};
}

// ---- The generator --------------------------------------------------------------------------------

struct Generator {
  Random random;
  Options options;
  Model m;
  PlannedSegment* out = nullptr;

  std::string word() {
    std::string w = "W";
    for (int i = 0; i < 5; ++i) w += static_cast<char>('a' + random.below(26));
    return w;
  }
  Bounds& page() { return m.pages[static_cast<std::size_t>(m.current)]; }
  bool creationCertain() const { return m.zoom == Zoom::Actual || m.zoom == Zoom::Enlarged; }

  void risk(const std::function<bool(const Word&)>& touched) {
    for (Word& w : m.words)
      if (touched(w)) w.atRisk = true;
  }
  void riskPage(int pageIndex) {
    risk([&](const Word& w) { return m.frames[static_cast<std::size_t>(w.frame)].page == pageIndex; });
  }
  void riskAll() { risk([](const Word&) { return true; }); }

  void addObjects(Bounds added) {
    page().low += added.low;
    page().high += added.high;
  }
  void removeSelection() {
    page().low = std::max(0, page().low - m.selection.high);
    page().high -= m.selection.low;
    if (m.selection.high > 0) riskPage(m.current);
    m.undoReach = std::max(m.undoReach, m.selection.high);
    m.selection = {};
  }

  // Leaves typing and takes the pointer tool: the frame typed in may come out selected.
  std::string pointer() {
    if (m.mode == Mode::Pointer) return "";
    if (m.mode != Mode::Tool) m.selection = {0, std::max(m.selection.high, 1)};
    m.mode = Mode::Pointer;
    m.caretWord = -1;
    return click(toolX(kPointerCell), kToolY);
  }

  // A word typed at the caret; counted on only while its frame surely has room for it.
  std::string typeWord() {
    const std::string w = word();
    Frame& f = m.frames[static_cast<std::size_t>(m.caretFrame)];
    if (f.used + 7 > f.room) {
      m.mode = Mode::TextUnknown;
      m.caretWord = -1;
      return type(" " + w) + settle();
    }
    f.used += 7;
    m.words.push_back({w, m.caretFrame, false});
    m.caretWord = static_cast<int>(m.words.size()) - 1;
    if (!random.chance(20)) return type(" " + w);
    f.used += 40;  // a new paragraph may start a line of its own
    return type(" " + w) + key("Enter");
  }

  // The steps. Each gives its script text and changes the model; "" when it does not fit now.
  std::string newFrameAndType() {
    const auto b = boxIn(random, 160, 80);
    std::string keys = click(toolX(kFrameCell), kToolY) + drag(b[0], b[1], b[2], b[3]);
    const bool certain = creationCertain();
    addObjects({certain ? 1 : 0, 1});
    m.selection = {0, 1};
    const int scale = m.zoom == Zoom::Enlarged ? 2 : 1;
    m.frames.push_back({m.current, roomOf((b[2] - b[0]) / scale, (b[3] - b[1]) / scale)});
    m.caretFrame = static_cast<int>(m.frames.size()) - 1;
    m.undoReach = std::max(m.undoReach, 1);
    // The text tool and a click in the new frame (the topmost object there): the caret stands in its
    // empty story.
    keys += click(toolX(kTextCell), kToolY) + click((b[0] + b[2]) / 2, (b[1] + b[3]) / 2);
    m.mode = certain ? Mode::TextKnown : Mode::TextUnknown;
    if (!certain) return keys + type(" " + word()) + settle();
    return keys + typeWord();
  }

  std::string typeMore() {
    if (m.mode == Mode::TextKnown) return typeWord();
    if (m.mode != Mode::TextUnknown) return "";
    // The caret is somewhere, or nowhere: what is typed is not counted on.
    riskPage(m.current);
    return type(" " + word()) + settle();
  }

  std::string clickTextAndType() {
    const Point p = pointIn(random);
    std::string keys = m.mode == Mode::TextKnown || m.mode == Mode::TextUnknown ? "" : click(toolX(kTextCell), kToolY);
    m.mode = Mode::TextUnknown;
    m.caretWord = -1;
    riskPage(m.current);
    return keys + click(p.x, p.y) + type(" " + word()) + settle();
  }

  // Backspace right after a word takes its last letters and nothing else.
  std::string backspaces() {
    if (m.mode != Mode::TextKnown || m.caretWord < 0) return "";
    Word& w = m.words[static_cast<std::size_t>(m.caretWord)];
    if (w.text.size() < 5) return "";  // three letters are kept, to be told from other words
    const int n = random.between(1, static_cast<int>(w.text.size()) - 3);
    w.text.resize(w.text.size() - static_cast<std::size_t>(n));
    std::string keys;
    for (int i = 0; i < n; ++i) keys += key("Backspace");
    return keys;
  }

  // Cursor keys, selections and the text clipboard: the words of the story typed in are at risk.
  std::string editText() {
    if (m.mode != Mode::TextKnown && m.mode != Mode::TextUnknown) return "";
    if (m.mode == Mode::TextKnown) {
      const int frame = m.caretFrame;
      risk([&](const Word& w) { return w.frame == frame; });
    } else {
      riskPage(m.current);
    }
    m.mode = Mode::TextUnknown;
    m.caretWord = -1;
    static constexpr const char* kMoves[] = {"Left", "Right", "Up", "Down", "Home", "End", "Ctrl+Left", "Ctrl+Right"};
    std::string keys;
    for (int i = random.between(1, 4); i > 0; --i) keys += key(kMoves[random.below(8)]);
    switch (random.below(6)) {
      case 0: keys += key("Del"); break;
      case 1: keys += key("Backspace"); break;
      case 2: keys += key("F8") + key("Left") + key("Left") + menu('E', 'o'); m.clipboardText = true; break;
      case 3: keys += key("F8") + key("Right") + menu('E', 'p'); m.clipboardText = true; break;
      case 4:
        // Paste while typing: text goes into the story, objects of the clipboard onto the page.
        keys += menu('E', 'l');
        if (!m.clipboardText) addObjects({0, m.clipboard.high});
        break;
      default: keys += menu('E', 'e') + key("Del"); break;
    }
    // With no frame open the keys are typing, which asks for a frame in a message box.
    return keys + settle();
  }

  std::string drawShape() {
    static constexpr int kShapes[] = {kRectangleCell, kRectangleCell + 1, kEllipseCell, kLineCell};
    const int cell = kShapes[random.below(4)];
    const auto b = boxIn(random);
    m.mode = Mode::Tool;
    m.caretWord = -1;
    const bool certain = creationCertain();
    addObjects({certain ? 1 : 0, 1});
    m.selection = {certain ? 1 : 0, 1};
    m.undoReach = std::max(m.undoReach, 1);
    return click(toolX(cell), kToolY) + drag(b[0], b[1], b[2], b[3]);
  }

  std::string select() {
    std::string keys = pointer();
    const Point p = pointIn(random);
    switch (random.below(3)) {
      case 0:
        m.selection = {0, 1};
        return keys + click(p.x, p.y);
      case 1:
        m.selection = {std::max(0, m.selection.low - 1), m.selection.high + 1};
        return keys + "hold Shift\n" + click(p.x, p.y) + "release Shift\n";
      default: {
        // A drag moves what it starts on, or selects what its box takes in.
        const Point q = pointIn(random);
        m.selection = {0, page().high};
        return keys + drag(p.x, p.y, q.x, q.y);
      }
    }
  }

  // Cut or Copy of the selection; with nothing selected the clipboard keeps what it had.
  void toClipboard() {
    if (m.selection.low > 0) {
      m.clipboard = m.selection;
      m.clipboardText = false;
      return;
    }
    m.clipboard = {std::min(m.clipboard.low, m.selection.low), std::max({m.clipboard.high, m.selection.high, 1})};
    m.clipboardText = m.clipboardText && m.selection.high == 0;
  }

  std::string objectEdit() {
    std::string keys = pointer();
    switch (random.below(5)) {
      case 0:
        keys += key("Del");
        removeSelection();
        break;
      case 1:
        keys += menu('E', 'o');
        toClipboard();
        removeSelection();
        break;
      case 2:
        keys += menu('E', 'p');
        toClipboard();
        break;
      case 3: {
        keys += menu('E', 'l');
        const Bounds pasted = m.clipboardText ? Bounds{0, 1} : m.clipboard;
        addObjects(pasted);
        // What is pasted is selected; nothing pasted leaves the selection as it was.
        m.selection = pasted.low > 0 ? pasted : Bounds{0, std::max(pasted.high, m.selection.high)};
        m.undoReach = std::max(m.undoReach, pasted.high);
        break;
      }
      default:
        keys += menu('E', 'd');
        addObjects(m.selection);
        m.undoReach = std::max(m.undoReach, m.selection.high);
        break;
    }
    return keys + settle();
  }

  std::string undo() {
    std::string keys = pointer() + menu('E', 'u');
    page().low = std::max(0, page().low - m.undoReach);
    page().high += m.undoReach;
    riskPage(m.current);
    m.selection = {0, page().high};
    return keys + settle();
  }

  // The other tools: the line style and fill pattern dialogs, linking and unlinking frames, align,
  // match size and run-around, each with clicks or a drag at random places. None adds or removes an
  // object; linking and unlinking move text between stories, so every word is at risk.
  std::string otherTool() {
    const int cell = random.between(kLineStyleCell, kRunAroundCell);
    std::string keys = pointer() + click(toolX(cell), kToolY);
    m.mode = Mode::Tool;
    if (cell <= kLineStyleCell + 1) {
      // The fill pattern dialog's Tab order reaches Open a Pattern, whose Enter opens a dialog of its own.
      const bool fill = cell == kLineStyleCell + 1;
      for (int i = random.below(4); i > 0; --i) keys += key(random.chance(50) || fill ? "Down" : "Tab");
      return keys + key(random.chance(70) ? "Enter" : "Esc") + settle();
    }
    if (cell == kLinkCell || cell == kUnlinkCell) riskAll();
    for (int i = random.between(1, 2); i > 0; --i) {
      const Point p = pointIn(random), q = pointIn(random);
      keys += random.chance(70) ? click(p.x, p.y) : drag(p.x, p.y, q.x, q.y);
    }
    m.selection = {0, page().high};
    return keys + settle();
  }

  // The object commands and dialogs: none adds or removes an object.
  std::string objectCommand() {
    std::string keys = pointer();
    switch (random.below(8)) {
      case 0: {
        keys += menu('O', 'o');
        for (int i = random.below(6); i > 0; --i) keys += key("Tab");
        if (random.chance(50)) keys += key("Del") + key("Del") + type(std::to_string(random.between(0, 9)));
        if (random.chance(30)) keys += type(" ");
        keys += key(random.chance(70) ? "Enter" : "Esc");
        break;
      }
      case 1:
        keys += key("F9") + idle(kOpening) + type(std::to_string(random.between(10, 500))) + key("Enter");
        break;
      case 2:
        keys += menu('O', 'r');
        for (int i = random.below(3); i > 0; --i) keys += key("Down");
        keys += key("Enter");
        break;
      case 3:
        keys += menu('O', 'l');
        if (random.chance(50)) keys += key("Down");
        keys += key("Enter");
        break;
      case 4: keys += key(random.chance(50) ? "Ctrl+F" : "Ctrl+E"); break;
      case 5: keys += menu('O', random.chance(50) ? 'u' : 'd'); break;
      case 6: keys += menu('O', 'c'); break;
      default: keys += type(random.chance(50) ? "+" : "-"); break;
    }
    return keys + settle();
  }

  std::string importFile() {
    const Fixture& f = kFixtures[random.below(static_cast<int>(std::size(kFixtures)))];
    if (!f.picture && (m.selection.high != 0 || m.mode != Mode::Pointer)) return "";  // a selected frame would take it
    std::string keys = pointer() + key(f.picture ? "Shift+F4" : "Shift+F3") + idle(kOpening) + type(std::string(1, f.letter)) +
                       key("Enter") + idle(kOpening);
    addObjects({0, 1});
    m.selection = {0, 1};
    m.undoReach = std::max(m.undoReach, 1);
    if (f.damaged) out->mayFail.back() = true;
    if (f.picture) return keys + settle();
    // A text with nothing selected goes into a frame dragged for it.
    const auto b = boxIn(random);
    const bool certain = creationCertain();
    page().low += certain ? 1 : 0;  // the frame for the text
    m.frames.push_back({m.current, 0});
    if (certain) m.words.push_back({f.token, static_cast<int>(m.frames.size()) - 1, false});
    return keys + drag(b[0], b[1], b[2], b[3]) + settle();
  }

  // After a page step, a new page, a reopening or a hand-off the page's first frame may take the typing,
  // as the start page's does: keys meant for objects then go to its text.
  void maybeTyping() {
    m.mode = Mode::TextUnknown;
    m.caretWord = -1;
  }

  // A step to another page deselects all and forgets the Undo; a step that stays may keep either.
  void leftPage(int from) {
    maybeTyping();
    if (m.current == from) {
      m.selection.low = 0;
      return;
    }
    m.selection = {};
    m.undoReach = 0;
  }
  std::string pageStep() {
    std::string keys = pointer();
    const int count = static_cast<int>(m.pages.size()), from = m.current;
    switch (random.below(5)) {
      case 0: keys += key("F3"); m.current = std::max(0, m.current - 1); break;
      case 1: keys += key("F4"); m.current = std::min(count - 1, m.current + 1); break;
      case 2: keys += key("Ctrl+Home"); m.current = 0; break;
      case 3: keys += key("Ctrl+End"); m.current = count - 1; break;
      default: {
        const int to = random.below(count);
        keys += key("F5") + idle(kOpening) + clearField() + type(std::to_string(to + 1)) + key("Enter");
        m.current = to;
        break;
      }
    }
    leftPage(from);
    return keys + settle();
  }

  std::string newPage() {
    if (m.pages.size() >= 6) return "";
    // The new page, as the dialog offers, goes at the end: a copy of this page's layout, so some of its
    // objects, perhaps none.
    std::string keys = pointer() + menu('P', 'n') + key("Enter");
    const int from = m.current;
    m.pages.push_back({0, page().high});
    m.current = static_cast<int>(m.pages.size()) - 1;
    leftPage(from);
    return keys + settle();
  }

  // A change of view may leave the selection or drop it.
  std::string zoom() {
    std::string keys = pointer();
    m.selection.low = 0;
    switch (random.below(4)) {
      case 0: m.zoom = Zoom::Enlarged; return keys + menu('P', 'i') + settle();
      case 1: m.zoom = Zoom::Actual; return keys + menu('P', 'a') + settle();
      case 2: m.zoom = Zoom::Condensed; return keys + menu('P', 'o') + settle();
      default: return keys + menu('P', 's') + key("Esc") + settle();
    }
  }

  std::string choosePrinter() {
    const int to = random.below(static_cast<int>(std::size(kDrivers)));
    std::string keys = pointer() + menu('F', 'h');
    for (int i = 0; i < 7; ++i) keys += key("Up");
    for (int i = 0; i < to; ++i) keys += key("Down");
    m.driver = to;
    return keys + key("Enter") + settle();
  }

  // The editor started again (a reopening, the return from a hand-off) has an empty clipboard.
  void restarted() { m.clipboard = {0, m.clipboard.high}; }

  std::string print() {
    restarted();
    const Driver& d = kDrivers[m.driver];
    const std::string file = "Y" + std::to_string(++m.names) + "." + d.extension;
    // FAX prints to a DCX file; every port offers the document's folder.
    const bool dcx = m.driver == kFax;
    out->printFiles.push_back(file);
    std::string keys = pointer();
    maybeTyping();
    // The DCX file port stands after File in the dialog's port buttons.
    const std::string port = dcx == m.dcxPort ? "" : key(dcx ? "Down" : "Up");
    m.dcxPort = dcx;
    return keys + key("Shift+F5") + idle(kOpening) + port + key("Enter") + idle(kOpening) +
           clearField() + type(file) + lastKey("Enter") + "expect-exit 128\nexpect-exit 0\n" + idle(5);
  }

  std::string textArt() {
    if (m.textArtMaySelected) return "";
    restarted();
    const std::string name = "A" + std::to_string(++m.names);
    std::string padded = name;
    padded.resize(12, ' ');
    // The editor ends at the click: the polls of a wait after it would go to the next program.
    std::string keys = pointer() + "click " + std::to_string(toolX(kTextArtCell)) + " " + std::to_string(kToolY) +
                       "\nexpect-exit 128\n" + idle(5) +
                       alt() + lastKey("e") + lastKey("o") + idle(2) + alt() + lastKey("e") + lastKey("p") + idle(2) + alt() +
                       lastKey("f") + lastKey("x") + idle(2) + key("Enter") + idle(2) +
                       type(padded) + lastKey("Enter") + "expect-exit 0\n" + idle(5);
    out->printFiles.push_back(name + ".IKI");
    addObjects({1, 1});
    m.selection = {0, 1};
    m.textArtMaySelected = true;
    maybeTyping();
    m.undoReach = std::max(m.undoReach, 1);
    return keys;
  }

  // The file on disk at the segment's end holds the last save under its name.
  void expectSaved(int step) {
    std::erase_if(out->saves, [&](const Expectation& e) { return e.file == m.name; });
    Expectation e{m.name, {}, m.pages, step};
    for (const Word& w : m.words)
      if (!w.atRisk) e.words.push_back(w.text);
    out->saves.push_back(std::move(e));
  }

  std::string newName() { return "S" + std::to_string(++m.names) + ".IKD"; }

  std::string save(int step) {
    std::string keys = settle() + pointer();
    if (m.name.empty()) {
      m.name = newName();
      keys += key("F10") + idle(kOpening) + clearField() + type(m.name) + key("Enter") + idle(5);
    } else {
      keys += key("F10") + idle(5);
    }
    expectSaved(step);
    return keys;
  }

  std::string saveAs(int step) {
    m.name = newName();
    std::string keys = pointer() + menu('F', 'a') + clearField() + type(m.name) + key("Enter") + idle(5);
    expectSaved(step);
    return keys + idle(2);
  }

  // One step, chosen by weight among those that fit now.
  std::string step(int index) {
    using Maker = std::string (Generator::*)();
    struct Kind {
      int weight;
      Maker make;
    };
    static constexpr Kind kKinds[] = {
        {10, &Generator::newFrameAndType}, {12, &Generator::typeMore},   {3, &Generator::clickTextAndType},
        {5, &Generator::backspaces},       {4, &Generator::editText},    {10, &Generator::drawShape},
        {8, &Generator::select},           {6, &Generator::objectEdit},  {2, &Generator::undo},
        {8, &Generator::objectCommand},    {6, &Generator::importFile},  {6, &Generator::pageStep},
        {3, &Generator::newPage},          {3, &Generator::zoom},        {2, &Generator::choosePrinter},
        {3, &Generator::print},            {2, &Generator::textArt},     {4, &Generator::otherTool},
    };
    int total = 0;
    for (const Kind& k : kKinds) total += k.weight;
    for (;;) {
      if (random.chance(6)) return random.chance(60) ? save(index) : saveAs(index);
      int pick = random.below(total);
      const Kind* kind = kKinds;
      while (pick >= kind->weight) pick -= kind++->weight;
      // A step that does not fit leaves the model as it was.
      const Model before = m;
      if (std::string keys = (this->*kind->make)(); !keys.empty()) return keys;
      m = before;
    }
  }

  // What the model holds after a step, as a comment of the script for a person replaying it.
  std::string modelLine() const {
    std::string line = "# model: page " + std::to_string(m.current + 1) + " of " + std::to_string(m.pages.size()) +
                       ", objects";
    for (const Bounds& b : m.pages) line += " " + std::to_string(b.low) + ".." + std::to_string(b.high);
    return line + ", selected " + std::to_string(m.selection.low) + ".." + std::to_string(m.selection.high) + "\n";
  }

  PlannedSegment segment(int index) {
    PlannedSegment p;
    out = &p;
    if (index > 0) {
      p.segment.arguments = {m.name};
      // The document opens on its saved page, at the actual size, with nothing selected.
      maybeTyping();
      m.selection = {};
      restarted();
      m.undoReach = 0;
    }
    std::string& s = p.segment.script;
    s = idle(5);
    if (index > 0) {
      s += menu('P', 'a') + settle();
      m.zoom = Zoom::Actual;
    }
    for (int i = 0; i < options.stepsPerSegment; ++i) {
      p.mayFail.push_back(false);
      const std::string keys = step(i);
      s += "# step " + std::to_string(i + 1) + "\n" + keys + "textdump O/" + std::to_string(i + 1) + ".txt\n" + modelLine();
    }
    // Save and Exit.
    p.mayFail.push_back(false);
    s += "# step " + std::to_string(options.stepsPerSegment + 1) + ": save and exit\n" + save(options.stepsPerSegment) +
         "textdump O/" + std::to_string(options.stepsPerSegment + 1) + ".txt\n" + alt() + "key F\n" + idle(kOpening) +
         "key x\nexpect-exit 0\n";
    p.segment.steps = options.stepsPerSegment + 1;
    return p;
  }
};

std::vector<PlannedSegment> plan(std::uint32_t seed, const Options& options) {
  Generator g{Random{seed * 0x100000001B3ull + 1}, options, Model{}};
  std::vector<PlannedSegment> segments;
  for (int i = 0; i < options.segments; ++i) segments.push_back(g.segment(i));
  return segments;
}

// ---- Checking ---------------------------------------------------------------------------------------

// The object lines of each page of an `ikdoc dump`.
std::vector<int> pageObjectCounts(const std::string& dump) {
  std::vector<int> counts;
  std::size_t at = 0;
  bool inPage = false;
  while (at < dump.size()) {
    std::size_t end = dump.find('\n', at);
    if (end == std::string::npos) end = dump.size();
    const std::string_view line(dump.data() + at, end - at);
    if (line == "page") {
      counts.push_back(0);
      inPage = true;
    } else if (line.size() > 2 && line.substr(0, 2) == "  " && line[2] != ' ') {
      if (inPage) ++counts.back();
    } else if (line.substr(0, 2) != "  ") {
      inPage = false;
    }
    at = end + 1;
  }
  return counts;
}

std::string checkSave(lyt::Session& s, const Expectation& e) {
  const std::string where = e.file + " (saved at step " + std::to_string(e.step + 1) + ")";
  if (!fs::exists(s.work.path / e.file)) return where + " was not saved";
  const std::string dump = s.dump(e.file);
  if (dump.empty()) return where + ": ikdoc cannot dump it";
  for (const std::string& w : e.words)
    if (dump.find(w) == std::string::npos) return where + ": the typed word \"" + w + "\" is gone";
  const std::vector<int> counts = pageObjectCounts(dump);
  if (counts.size() != e.pages.size())
    return where + ": " + std::to_string(counts.size()) + " pages, expected " + std::to_string(e.pages.size());
  for (std::size_t i = 0; i < counts.size(); ++i)
    if (counts[i] < e.pages[i].low || counts[i] > e.pages[i].high)
      return where + ": page " + std::to_string(i + 1) + " has " + std::to_string(counts[i]) + " objects, expected " +
             std::to_string(e.pages[i].low) + ".." + std::to_string(e.pages[i].high);
  return "";
}

// The rows of a screen's text dump that hold something.
std::string shownLines(const std::string& screen) {
  std::string out;
  for (std::size_t at = 0; at < screen.size();) {
    std::size_t end = screen.find('\n', at);
    if (end == std::string::npos) end = screen.size();
    const std::string row = screen.substr(at, end - at);
    if (row.find_first_not_of(' ') != std::string::npos) out += row + "\n";
    at = end + 1;
  }
  return out;
}

std::string sanitizerReport(const std::string& err) {
  for (std::string_view mark : {"ERROR: AddressSanitizer", "runtime error:", "ERROR: LeakSanitizer"})
    if (const std::size_t at = err.find(mark); at != std::string::npos) return err.substr(at, 600);
  return "";
}

void writeFixtures(const fs::path& folder) {
  const std::string pbm = "P1\n16 8\n1111111100000000\n1000000100000000\n1000000100000000\n1111111100000000\n"
                          "0000000011111111\n0000000010000001\n0000000010000001\n0000000011111111\n";
  hosttest::writeFile(folder / "pic.pbm", pbm);
  const std::string cd = "cd '" + folder.string() + "' && ";
  if (std::system((cd + "ppmtopcx pic.pbm > K.PCX 2>/dev/null && pbmtogem pic.pbm > G.IMG 2>/dev/null && "
                        "pnmtotiff pic.pbm > F.TIF 2>/dev/null && head -c 100 K.PCX > B.PCX && "
                        "head -c 40 F.TIF > D.TIF && rm pic.pbm").c_str()) != 0)
    throw std::runtime_error("the fixture pictures cannot be made (netpbm)");
  hosttest::writeFile(folder / "N.TXT", "Nfixdos opens the text.\r\nIts second line.\r\n");
  hosttest::writeFile(folder / "W.TXT", "Wfixunix opens this one.\nAnd a second line.\n");
}

}  // namespace

std::vector<Segment> planSession(std::uint32_t seed, const Options& options) {
  std::vector<Segment> segments;
  for (PlannedSegment& p : plan(seed, options)) segments.push_back(std::move(p.segment));
  return segments;
}

std::string describe(const std::vector<Segment>& segments) {
  std::string out;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    out += "### segment " + std::to_string(i + 1) + ": inkstead --headless --script S" + std::to_string(i + 1) +
           ".txt --output . --drive T=tmp";
    if (!segments[i].arguments.empty()) out += " -- " + segments[i].arguments.front();
    out += "\n" + segments[i].script;
  }
  return out;
}

Outcome runSession(std::uint32_t seed, const Options& options) {
  Outcome outcome;
  const std::vector<PlannedSegment> planned = plan(seed, options);
  for (const PlannedSegment& p : planned) outcome.segments.push_back(p.segment);

  lyt::Session s;
  fs::create_directory(s.work.path / "tmp");
  s.hostOptions = {"--drive", "T=" + (s.work.path / "tmp").string(), "--output", s.work.path.string()};
  if (options.moveBlocks) s.environment.push_back("IK_MOVE_BLOCKS=1");
  writeFixtures(s.work.path);
  // A replay starts from the folder as the session found it: the fixtures, T: and the O folder of the
  // screens, with the scripts to run one after another.
  if (!options.keepFolder.empty()) {
    const fs::path start = fs::path(options.keepFolder) / "start";
    fs::create_directories(start / "tmp");
    fs::create_directories(start / "O");
    writeFixtures(start);
    for (std::size_t i = 0; i < planned.size(); ++i)
      hosttest::writeFile(start / ("S" + std::to_string(i + 1) + ".txt"), planned[i].segment.script);
  }

  // Each segment's script is kept beside the screens it dumped, for a replay.
  struct Keep {
    const lyt::Session& s;
    const std::string& to;
    ~Keep() {
      if (to.empty()) return;
      std::error_code ec;
      fs::create_directories(to, ec);
      for (const auto& entry : fs::directory_iterator(s.work.path))
        if (entry.path().filename() != "program" && entry.path().filename() != "start")
          fs::copy(entry.path(), fs::path(to) / entry.path().filename(),
                   fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    }
  } keep{s, options.keepFolder};
  auto fail = [&](std::size_t segment, const std::string& what) {
    outcome.passed = false;
    outcome.finding = "seed " + std::to_string(seed) + ", segment " + std::to_string(segment + 1) + ": " + what;
    return outcome;
  };
  for (std::size_t i = 0; i < planned.size(); ++i) {
    const PlannedSegment& p = planned[i];
    const fs::path screens = s.work.path / "O";
    if (i > 0) fs::rename(screens, s.work.path / ("O" + std::to_string(i)));
    fs::create_directory(screens);
    hosttest::writeFile(s.work.path / ("S" + std::to_string(i + 1) + ".txt"), p.segment.script);
    if (!p.segment.arguments.empty()) fs::copy_file(s.work.path / p.segment.arguments.front(), screens / "START.IKD");
    const hosttest::Result r = s.run(p.segment.script, p.segment.arguments);
    ++outcome.segmentsRun;
    // Which steps ran: their screens were dumped.
    int ran = 0;
    for (int step = 1; step <= p.segment.steps; ++step) {
      const std::string screen = s.text("O/" + std::to_string(step) + ".txt");
      if (screen.empty()) break;
      ran = step;
      if (p.mayFail[static_cast<std::size_t>(step - 1)]) continue;
      for (std::string_view lost : kLostWork)
        if (screen.find(lost) != std::string::npos)
          return fail(i, "step " + std::to_string(step) + " shows \"" + std::string(lost) + "\":\n" + shownLines(screen));
    }
    outcome.stepsRun += ran;
    if (const std::string report = sanitizerReport(r.err); !report.empty()) return fail(i, "sanitizer:\n" + report);
    if (!r.exited || r.code != 0)
      return fail(i, "the machine ended with " + (r.exited ? std::to_string(r.code) : "a signal") + " after step " +
                         std::to_string(ran) + ": " + r.err.substr(0, 600));
    for (const Expectation& e : p.saves)
      if (const std::string wrong = checkSave(s, e); !wrong.empty()) return fail(i, wrong);
    for (const std::string& file : p.printFiles)
      if (!fs::exists(s.work.path / file) || fs::file_size(s.work.path / file) == 0)
        return fail(i, file + " was not written");
  }
  return outcome;
}

}  // namespace walk
